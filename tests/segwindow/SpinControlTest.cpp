/*
 * Checks the spin controls of the detail window: Validate's clamping and formatting, stepping by
 * arrows and arrow keys, when typed text is validated, the input mask, the layout geometry, spins
 * and pop-ups opened outside a window, and a change of decimal separator. SpinTest opens a
 * three-segment session, shows the window and makes it active, so that focus and key events reach
 * its fields. Changes connects to a spin's Change signal around one action and returns how many
 * times it fired.
 */
#include "SegWindowFixture.h"

#include "session/ValueText.h"
#include "widgets/UpDownArrows.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

namespace {
// A spin of the open detail window, by its kind: two decimals or percent.
class SpinTest : public SegWindowTest {
 protected:
  void SetUp() override {
    SegWindowTest::SetUp();
    OpenSession(SessionOf(3));
    w = &SegWindow::Instance();
    w->show();
    // Focus only lands in an active window; without this, setFocus and hasFocus would not behave
    // as in use.
    QApplication::setActiveWindow(w);
  }
  SegWindow* w = nullptr;
};

int Changes(SpinControl* s, const std::function<void()>& act) {
  int n = 0;
  // Disconnected after act, so the lambda never outlives the local counter it captures.
  const auto c = QObject::connect(s, &SpinControl::Change, [&n] { ++n; });
  act();
  QObject::disconnect(c);
  return n;
}
}  // namespace

TEST_F(SpinTest, ValidateClampsAndFormatsAndAlwaysRaisesChange) {
  struct Case {
    bool hundredths;
    const char* value;
    const char* shown;
  } cases[] = {
      {false, "-3", "0%"},    {false, "0", "0%"},          {false, "39.4", "39%"},      {false, "100", "100%"},
      {false, "250", "100%"}, {true, "-3", "0.00"},        {true, "12.5", "12.50"},     {true, "655", "655.00"},
      {true, "655.35", "655.35"}, {true, "700", "655.35"}, {true, "0", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.hundredths ? " hundredths" : " percent"));
    SpinControl* s = c.hundredths ? w->SpinBeat() : w->SpinVolume();
    const Currency v = ValueText::ParseNumber(c.value);
    // Validate raises Change exactly once per call, even when the value is unchanged.
    EXPECT_EQ(Changes(s, [&] { s->Validate(v); }), 1);
    EXPECT_EQ(Text(s), c.shown);
    // The same value again writes the same text and still raises Change.
    EXPECT_EQ(Changes(s, [&] { s->Validate(v); }), 1);
    EXPECT_EQ(Text(s), c.shown);
  }
}

TEST_F(SpinTest, ArrowsAndArrowKeysStepByOneAndStopAtTheBounds) {
  struct Case {
    bool hundredths;
    const char* start;
    bool up;
    const char* after;
  } cases[] = {
      {false, "39", true, "40%"},       {false, "39", false, "38%"},     {false, "100", true, "100%"},
      {false, "0", false, "0%"},        {true, "12.3", true, "13.30"},   {true, "12.3", false, "11.30"},
      {true, "655.35", true, "655.35"}, {true, "0.5", false, "0.00"},
  };
  for (bool byKey : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.start) + (c.up ? " up" : " down") + (byKey ? " key" : " click"));
      SpinControl* s = c.hundredths ? w->SpinBeat() : w->SpinVolume();
      // Focus starts on another spin, so each case also shows that the step leaves focus in s's
      // field.
      w->SpinPhaseS()->SpinText()->setFocus();
      s->SpinText()->setText(c.start);
      const int changes = Changes(s, [&] {
        if (byKey) {
          s->SpinText()->setFocus();
          QTest::keyClick(s->SpinText(), c.up ? Qt::Key_Up : Qt::Key_Down);
        } else {
          QWidget* arrows = s->ArrowsControl();
          // 3 pixels from the top is the up arrow, 3 from the bottom the down arrow.
          QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, c.up ? 3 : arrows->height() - 3));
        }
      });
      EXPECT_EQ(changes, 1);
      EXPECT_EQ(Text(s), c.after);
      EXPECT_TRUE(s->SpinText()->hasFocus());
    }
  }
}

TEST_F(SpinTest, TypedTextWaitsUntilTheFieldLosesTheFocus) {
  SpinControl* s = w->SpinBeat();
  s->SpinText()->setFocus();
  s->SpinText()->clear();
  QTest::keyClicks(s->SpinText(), "12.3");
  EXPECT_EQ(Text(s), "12.3");
  // Other keys, Return included, are the field's own.
  EXPECT_EQ(Changes(s, [&] { QTest::keyClick(s->SpinText(), Qt::Key_Return); }), 0);
  // HandleKeys returns false for Return, leaving the key to the field.
  EXPECT_FALSE(s->HandleKeys(QChar(13)));
  // Tab moves the focus on and validates what was typed.
  EXPECT_EQ(Changes(s, [&] { QTest::keyClick(s->SpinText(), Qt::Key_Tab); }), 1);
  EXPECT_EQ(Text(s), "12.30");
  EXPECT_FALSE(s->SpinText()->hasFocus());
  // Cleared and left: counts as 0.
  s->SpinText()->setFocus();
  s->SpinText()->clear();
  // Moving focus away validates the empty text as 0.
  w->SpinVolume()->SpinText()->setFocus();
  EXPECT_EQ(Text(s), "0.00");
}

TEST_F(SpinTest, MaskAdmitsThreeDigitsAndTwoDecimalsOrAPercentSign) {
  SpinControl* beat = w->SpinBeat();
  beat->SpinText()->setFocus();
  beat->SpinText()->clear();
  QTest::keyClicks(beat->SpinText(), "1234.567x");
  // The mask keeps at most three integer digits and two decimals and drops the x: "1234.567x"
  // becomes "123.56".
  EXPECT_EQ(Text(beat), "123.56");
  SpinControl* vol = w->SpinVolume();
  vol->SpinText()->setFocus();
  vol->SpinText()->clear();
  QTest::keyClicks(vol->SpinText(), "99.5%");
  // A percent field takes no point, so "99.5%" stays "995%" until it is validated.
  EXPECT_EQ(Text(vol), "995%");
}

TEST_F(SpinTest, PulseWidthSpinsHaveANarrowFieldAtFortyOne) {
  struct Case {
    SpinControl* spin;
    int textLeft, textWidth, arrowsLeft;
  } cases[] = {
      {w->SpinSegTime(), 96, 64, 159},
      {w->SpinVolume(), 96, 45, 140},
      {w->SpinSPW(), 41, 45, 85},
      {w->SpinLModPW(), 41, 45, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin->objectName().toStdString());
    EXPECT_EQ(c.spin->SpinText()->geometry(), QRect(c.textLeft, 0, c.textWidth, 22));
    EXPECT_EQ(c.spin->ArrowsControl()->geometry(), QRect(c.arrowsLeft, -1, 18, 22));
    EXPECT_EQ(c.spin->SpinLabel()->geometry(), QRect(1, 0, 91, 20));
    EXPECT_EQ(c.spin->SpinLabel()->text(), c.spin->Label);
  }
}

TEST_F(SpinTest, ASpinOutsideADetailWindowOpensWithoutEnrolling) {
  SpinControl loose;
  loose.Label = "";
  loose.Type = -1;
  loose.Event_Open();
  EXPECT_EQ(loose.SpinLabel()->text(), "");
  // Type -1 gets the hundredths bound, 65535 hundredths, i.e. 655.35.
  EXPECT_EQ(loose.Max(), Currency::FromHundredths(65535));
  // Opening a spin that belongs to no window leaves the window's 20 controls as they were.
  EXPECT_EQ(w->Ctrls.size(), 20);
  PopUpControl waves;  // Type never set: the waveform names
  waves.Event_Open();
  QStringList rows;
  for (int i = 0; i < waves.count(); ++i) rows << waves.itemText(i);
  EXPECT_EQ(rows, QStringList({"Sine", "Square", "Triangle", "Saw Up", "Saw Down", "P. Noise"}));
  waves.SetListIndex(6);
  // Index 6 is one past the six names, so nothing is selected.
  EXPECT_EQ(waves.ListIndex(), -1);
  PopUpControl list;
  list.Type = 2;
  list.Event_Open();
  EXPECT_EQ(list.count(), 17);
  // The item texts are compared exactly as written, spacing included.
  EXPECT_EQ(list.itemText(9), "9. R/B Both");
  EXPECT_EQ(list.itemText(10), "10.G/B Both");
  EXPECT_EQ(w->Ctrls.size(), 20);
}

TEST_F(SpinTest, WhatWasTypedKeepsItsValueThroughANewDecimalSeparator) {
  // Typed with a point, not yet validated; then the number settings change to a
  // decimal comma: the text follows, the value stays, and a comma can be typed.
  SpinControl* s = w->SpinBeat();
  QLineEdit* field = s->SpinText();
  field->clear();
  QTest::keyClicks(field, "12.5");
  QLocale::setDefault(QLocale(QLocale::German));
  // Value reads the text with the new default locale before the spin hears of the change.
  EXPECT_EQ(s->Value(), ValueText::ParseNumber("12,5"));  // read as written, told or not
  EXPECT_EQ(s->ValidatedText().toStdString(), "12,50");
  QEvent change(QEvent::LocaleChange);
  // Only this event makes the spin rewrite its text with the new separator.
  QApplication::sendEvent(qApp, &change);
  EXPECT_EQ(Text(s).toStdString(), "12,5");
  field->clear();
  QTest::keyClicks(field, "7,25");
  EXPECT_EQ(Text(s).toStdString(), "7,25");
  // Restoring the C locale keeps later tests on a point, and the text follows back.
  QLocale::setDefault(QLocale::c());
  QEvent back(QEvent::LocaleChange);
  QApplication::sendEvent(qApp, &back);
  EXPECT_EQ(Text(s).toStdString(), "7.25");
  EXPECT_EQ(s->ValidatedText().toStdString(), "7.25");
}
