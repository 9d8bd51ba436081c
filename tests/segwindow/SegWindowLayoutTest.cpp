/*
 * Checks the detail window's designed layout and its Tab order against kExpected. Each row of that
 * table gives a control's name, class, parent group, rectangle, TabIndex property, bound field,
 * type and caption; the build test looks up every row by name with Control. A window constructed
 * directly is checked to have run no handler. Instance, by contrast, enrolls the twenty field
 * controls in creation order, binds the navigator to the table and loads row zero.
 */
#include "SegWindowFixture.h"
#include "segwindow/BevelButton.h"

#include <QGroupBox>
#include <QLabel>
#include <set>

namespace {
// One designed control. field is -1 for controls bound to no field, and label is "" where Caption
// finds no text.
struct Expected {
  const char* name;
  const char* cls;
  const char* parent;
  QRect rect;  // window coordinates
  // TabIndex counts within the parent: the window's own children take 0 to 3, and each group box
  // numbers its controls again from 0.
  int tab;
  int field, type;
  const char* label;
};

// Rows follow creation order, not tab order. Fields 0 to 19 each appear on exactly one spin or
// popup.
const Expected kExpected[] = {
    {"GroupBox1", "QGroupBox", "", {167, 7, 386, 59}, 0, -1, 0, "Common"},
    {"SpinSegTime", "SpinControl", "GroupBox1", {177, 34, 174, 22}, 0, 0, 1, "Seg Time (s)"},
    {"SpinBeat", "SpinControl", "GroupBox1", {369, 34, 174, 22}, 1, 1, 1, "Beat (Hz)"},
    {"SoundGroup", "QGroupBox", "", {20, 68, 305, 210}, 1, -1, 0, "Sound"},
    {"LblSWave", "QLabel", "SoundGroup", {31, 208, 87, 20}, 5, -1, 0, "Sound WF"},
    {"LblSModWave", "QLabel", "SoundGroup", {31, 231, 87, 20}, 8, -1, 0, "Mod WF"},
    {"SpinSPW", "SpinControl", "SoundGroup", {216, 206, 100, 22}, 7, 14, 0, "PW"},
    {"SpinSModPW", "SpinControl", "SoundGroup", {216, 229, 100, 22}, 10, 15, 0, "PW"},
    {"PopupSWave", "PopUpControl", "SoundGroup", {112, 207, 92, 20}, 6, 10, 0, ""},
    {"PopupSModWave", "PopUpControl", "SoundGroup", {112, 230, 92, 20}, 9, 11, 0, ""},
    {"SpinVolume", "SpinControl", "SoundGroup", {30, 183, 155, 22}, 4, 9, 0, "Volume"},
    {"SpinDepthS", "SpinControl", "SoundGroup", {30, 160, 155, 22}, 3, 7, 0, "Mod Depth"},
    {"SpinPhaseS", "SpinControl", "SoundGroup", {30, 137, 155, 22}, 2, 5, 0, "Phase"},
    {"SpinPitchR", "SpinControl", "SoundGroup", {30, 114, 174, 22}, 1, 3, 1, "Pitch R (Hz)"},
    {"SpinPitchL", "SpinControl", "SoundGroup", {30, 91, 174, 22}, 0, 2, 1, "Pitch L (Hz)"},
    {"SegNavigator", "Navigator", "", {271, 284, 178, 24}, 3, -1, 0, ""},
    {"LightGroup", "QGroupBox", "", {395, 68, 305, 210}, 2, -1, 0, "Light"},
    {"LblLModWave", "QLabel", "LightGroup", {406, 159, 62, 20}, 3, -1, 0, "Mod WF"},
    {"LblCS", "QLabel", "LightGroup", {406, 182, 62, 20}, 6, -1, 0, "ColorSet"},
    {"SpinPhaseL", "SpinControl", "LightGroup", {405, 89, 155, 22}, 0, 4, 0, "Phase"},
    {"SpinDepthL", "SpinControl", "LightGroup", {405, 112, 155, 22}, 1, 6, 0, "Mod Depth"},
    {"SpinBright", "SpinControl", "LightGroup", {405, 135, 155, 22}, 2, 8, 0, "Brightness"},
    {"PopupLModWave", "PopUpControl", "LightGroup", {488, 159, 92, 20}, 4, 12, 0, ""},
    {"PopupCS", "PopUpControl", "LightGroup", {488, 182, 120, 20}, 7, 16, 1, ""},
    {"SpinRed", "SpinControl", "LightGroup", {405, 204, 155, 22}, 8, 17, 0, "Red"},
    {"SpinGreen", "SpinControl", "LightGroup", {405, 227, 155, 22}, 9, 18, 0, "Green"},
    {"SpinBlue", "SpinControl", "LightGroup", {405, 250, 155, 22}, 10, 19, 0, "Blue"},
    {"ChooseColorButton", "BevelButton", "LightGroup", {592, 215, 100, 48}, 11, -1, 0, "Choose..."},
    {"SpinLModPW", "SpinControl", "LightGroup", {592, 158, 100, 22}, 5, 13, 0, "PW"},
};

// Chooses the shown text by class: a group's title, a label's text, a spin's Label member or a
// button's text. Navigators and popups give "", matching their table rows.
QString Caption(QWidget* w) {
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* s = qobject_cast<SpinControl*>(w)) return s->Label;
  if (auto* b = qobject_cast<BevelButton*>(w)) return b->text();
  return "";
}
}  // namespace

// Built, not yet opened: every designed control in place, no handler run.
TEST_F(SegWindowTest, BuildsEveryDesignedControlAndRunsNoHandler) {
  OpenSession(SessionOf(3));
  // Built directly rather than through Instance, so nothing opens or shows it.
  SegWindow w(window);
  EXPECT_TRUE(w.isHidden());
  EXPECT_EQ(w.windowTitle(), "Segment Detail");
  EXPECT_EQ(w.size(), QSize(720, 314));
  // Equal minimum and maximum sizes fix the window at 720 by 314.
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  std::set<int> fields;
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    QWidget* c = w.Control(e.name);
    ASSERT_TRUE(c);
    EXPECT_STREQ(c->metaObject()->className(), e.cls);
    QWidget* parent = c->parentWidget();
    // Controls placed straight on the window have it as parent; the table writes that parent as
    // "".
    EXPECT_EQ(parent == &w ? QString() : parent->objectName(), QString(e.parent));
    // mapTo carries the origin through any group box, so a child of a group is still compared in
    // window coordinates.
    EXPECT_EQ(QRect(c->mapTo(&w, QPoint(0, 0)), c->size()), e.rect);
    EXPECT_EQ(c->property("TabIndex").toInt(), e.tab);
    EXPECT_EQ(Caption(c), QString(e.label));
    if (auto* s = qobject_cast<SpinControl*>(c)) {
      EXPECT_EQ(s->Field, e.field);
      EXPECT_EQ(s->Type, e.type);
      // insert reports false for a field already seen, so a field bound by two controls fails
      // here.
      EXPECT_TRUE(fields.insert(e.field).second);
      EXPECT_TRUE(Text(s).isEmpty());  // no load has run
      EXPECT_FALSE(s->isHidden());
    }
    if (auto* p = qobject_cast<PopUpControl*>(c)) {
      EXPECT_EQ(p->Field, e.field);
      EXPECT_EQ(p->Type, e.type);
      EXPECT_TRUE(fields.insert(e.field).second);
      EXPECT_EQ(p->count(), 0);  // rows come when the control opens
    }
  }
  // 16 spins and 4 popups give the 20 fields, the same count that Ctrls reaches once the window
  // opens.
  EXPECT_EQ(fields.size(), 20u);
  // No handler ran: the swatch is undrawn, the "PW" spins keep their designed
  // visibility, the navigator is unbound and nothing is enrolled yet.
  EXPECT_TRUE(w.ChooseColorButton()->Icon().isNull());
  EXPECT_FALSE(w.ChooseColorButton()->isHidden());
  EXPECT_FALSE(w.SpinSPW()->isHidden());
  EXPECT_EQ(w.SegNavigator()->List(), nullptr);
  EXPECT_EQ(w.SegNavigator()->NavText()->text(), "Segment #");
  EXPECT_TRUE(w.Ctrls.isEmpty());
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
}

TEST_F(SegWindowTest, OpensItsControlsInCreationOrderThenLoadsRowZero) {
  OpenSession(SessionOf(3));
  SegWindow& w = SegWindow::Instance();
  EXPECT_TRUE(w.isHidden());
  QStringList enrolled;
  for (const auto& c : w.Ctrls) enrolled << c->objectName();
  // Enrolment follows creation order, the order of kExpected's field rows, rather than tab or
  // field order.
  EXPECT_EQ(enrolled, QStringList({"SpinSegTime", "SpinBeat", "SpinSPW", "SpinSModPW", "PopupSWave", "PopupSModWave",
                                   "SpinVolume", "SpinDepthS", "SpinPhaseS", "SpinPitchR", "SpinPitchL", "SpinPhaseL",
                                   "SpinDepthL", "SpinBright", "PopupLModWave", "PopupCS", "SpinRed", "SpinGreen",
                                   "SpinBlue", "SpinLModPW"}));
  EXPECT_EQ(w.SegNavigator()->List(), &table());
  // SegmentWords gives row 0 a beat of 500, shown as "5.00".
  EXPECT_EQ(Text(w.SpinBeat()), "5.00");
}

TEST_F(SegWindowTest, TabWalksGroupsAndControlsByTheirTabIndexes) {
  OpenSession(SessionOf(3));
  SegWindow& w = SegWindow::Instance();
  auto text = [](SpinControl* s) -> QWidget* { return s->SpinText(); };
  Navigator* nav = w.SegNavigator();
  // Groups are visited by their own tab index, then the controls inside each group by theirs. A
  // spin's stop is its inner text edit, and the navigator's parts come last in their own order.
  const std::vector<QWidget*> expected = {
      text(w.SpinSegTime()), text(w.SpinBeat()),   text(w.SpinPitchL()),  text(w.SpinPitchR()),
      text(w.SpinPhaseS()),  text(w.SpinDepthS()), text(w.SpinVolume()),  w.PopupSWave(),
      text(w.SpinSPW()),     w.PopupSModWave(),    text(w.SpinSModPW()),  text(w.SpinPhaseL()),
      text(w.SpinDepthL()),  text(w.SpinBright()), w.PopupLModWave(),     text(w.SpinLModPW()),
      w.PopupCS(),           text(w.SpinRed()),    text(w.SpinGreen()),   text(w.SpinBlue()),
      w.ChooseColorButton(), nav->FirstButton(),   nav->PrevButton(),     nav->NavText(),
      nav->NextButton(),     nav->LastButton()};
  // The next control that Tab stops at.
  auto nextStop = [](QWidget* c) {
    // Steps at least once, so a widget never counts as its own next stop, and passes over widgets
    // without Tab focus, such as labels and group boxes.
    do c = c->nextInFocusChain();
    while (!(c->focusPolicy() & Qt::TabFocus));
    return c;
  };
  // Checks each consecutive pair of stops; the wrap from the last stop back to the first is not
  // checked.
  for (size_t i = 1; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nextStop(expected[i - 1]), expected[i]);
  }
}
