#include "SegWindowFixture.h"
#include "segwindow/BevelButton.h"

#include <QColorDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {
class ColourTest : public SegWindowTest {
 protected:
  void SetUp() override {
    SegWindowTest::SetUp();
    OpenSession(SessionOf(2, 2, 3));
    w = &SegWindow::Instance();
  }
  void SetSpins(const char* r, const char* g, const char* b) {
    w->SpinRed()->SpinText()->setText(r);
    w->SpinGreen()->SpinText()->setText(g);
    w->SpinBlue()->SpinText()->setText(b);
  }
  QColor SwatchPixel(int x, int y) { return w->ChooseColorButton()->Icon().toImage().pixelColor(x, y); }
  SegWindow* w = nullptr;
};
}  // namespace

TEST_F(ColourTest, PercentagesBecomeComponentsCutToWholeNumbers) {
  struct Case {
    const char *r, *g, *b;
    QColor colour;
  } cases[] = {
      {"100%", "100%", "100%", QColor(254, 254, 254)}, {"50%", "0%", "100%", QColor(127, 0, 254)},
      {"1%", "99%", "", QColor(2, 252, 0)},            {"abc", "-5", "120", QColor(0, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.r) + " " + c.g + " " + c.b);
    SetSpins(c.r, c.g, c.b);
    EXPECT_EQ(w->SpinColour(), c.colour);
  }
}

TEST_F(ColourTest, EveryColourSpinChangeRedrawsTheWholeSwatch) {
  // Loaded row 0: 100%, 50%, 1%.
  EXPECT_EQ(SwatchPixel(0, 0), QColor(254, 127, 2));
  SetSpins("10%", "20%", "30%");
  w->SpinGreen()->Validate(Currency::FromInt(20));
  const QPixmap icon = w->ChooseColorButton()->Icon();
  EXPECT_EQ(icon.size(), QSize(100, 48));
  EXPECT_EQ(w->ChooseColorButton()->IconAlign(), 1);
  const QImage img = icon.toImage();
  for (QPoint p : {QPoint(0, 0), QPoint(99, 47), QPoint(50, 24)}) EXPECT_EQ(img.pixelColor(p), QColor(25, 51, 76));
  EXPECT_EQ(w->ChooseColorButton()->text(), "Choose...");
}

TEST_F(ColourTest, AConfirmedChoiceSetsTheThreeSpins) {
  SetSpins("100%", "50%", "0%");
  dialogs.colourAnswers = {QColor(255, 128, 1)};
  bool openDuringPicker = false;
  dialogs.onColour = [&] { openDuringPicker = w->ColorPickerOpen(); };
  int redraws = 0;
  QObject::connect(w->SpinBlue(), &SpinControl::Change, [&] { ++redraws; });
  QTest::mouseClick(w->ChooseColorButton(), Qt::LeftButton);
  ASSERT_EQ(dialogs.colourRequests.size(), 1u);
  EXPECT_EQ(dialogs.colourRequests[0], QColor(254, 127, 0));
  EXPECT_TRUE(openDuringPicker);
  EXPECT_FALSE(w->ColorPickerOpen());
  EXPECT_EQ(Text(w->SpinRed()), "100%");
  EXPECT_EQ(Text(w->SpinGreen()), "50%");
  EXPECT_EQ(Text(w->SpinBlue()), "0%");
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(SwatchPixel(10, 10), QColor(254, 127, 0));
}

TEST_F(ColourTest, AWindowThatTookTheFocusDuringThePickerClosesTheWindowAfterIt) {
  // The picker takes the focus from the window, and the main window takes it from the
  // picker (a desktop that gives it to the window the pointer is in): the window,
  // no longer the active one, hears of no deactivation when the picker goes, and
  // closes all the same, committing the beat typed and the colour chosen.
  w->show();
  QApplication::setActiveWindow(w);
  w->SpinBeat()->SpinText()->setText("6.25");
  auto* picker = new QWidget(w, Qt::Dialog);  // goes with the window
  dialogs.colourAnswers = {QColor(255, 0, 0)};
  dialogs.onColour = [&] {
    picker->show();
    FocusPassesFrom(w, picker);
    QApplication::setActiveWindow(window);
    picker->hide();
  };
  const QPointer<SegWindow> open = w;
  w->ChooseColorButton_Action(w->ChooseColorButton());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open.isNull());
  EXPECT_EQ(CellOf(0, Beat).toStdString(), "6.25");
  EXPECT_EQ(CellOf(0, Red).toStdString(), "100%");
  EXPECT_EQ(CellOf(0, Green).toStdString(), "0%");
  EXPECT_TRUE(window->ContentsChanged());
}

TEST_F(ColourTest, ThePickerOpensOverTheDetailWindowWhicheverWindowIsActive) {
  // Where the desktop's focus follows the pointer, the toolkit may hold another window
  // active, or none, as Choose... is clicked; the real picker still belongs to the
  // detail window, which it gives the keys back to as it goes.
  w->show();
  Platform::SetDialogs(nullptr);
  Platform::SetDialogParent(window);
  for (QWidget* active : {static_cast<QWidget*>(window), static_cast<QWidget*>(nullptr)}) {
    SCOPED_TRACE(active ? "the main window active" : "no window active");
    QApplication::setActiveWindow(active);
    QPointer<QWidget> over;
    QTimer::singleShot(0, [&] {
      if (auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
        over = picker->parentWidget();
        picker->reject();
      }
    });
    // The click as the button hears it: a click here would make its window the active one.
    w->ChooseColorButton_Action(w->ChooseColorButton());
    EXPECT_EQ(over, w);
  }
  Platform::SetDialogs(&dialogs);
}

TEST_F(ColourTest, ConfirmingTheStartingColourKeepsEveryPercentage) {
  for (int p = 0; p <= 100; ++p) {
    const QString pct = QString::number(p) + "%";
    SetSpins(pct.toLatin1(), pct.toLatin1(), pct.toLatin1());
    dialogs.colourAnswers = {w->SpinColour()};
    w->ChooseColorButton_Action(w->ChooseColorButton());
    ASSERT_EQ(Text(w->SpinRed()), pct);
  }
}

TEST_F(ColourTest, CancellingChangesNothingAndTheWindowStaysOpenMeanwhile) {
  w->show();
  SetSpins("10%", "20%", "30%");
  const qint64 swatch = w->ChooseColorButton()->Icon().cacheKey();
  // The picker takes the focus: the window is deactivated while it is open.
  auto* picker = new QWidget(w, Qt::Dialog);  // goes with the window
  dialogs.onColour = [&] {
    picker->show();
    FocusPassesFrom(w, picker);
  };
  w->ChooseColorButton_Action(w->ChooseColorButton());
  EXPECT_EQ(SegWindow::Existing(), w);
  EXPECT_FALSE(w->ColorPickerOpen());
  EXPECT_EQ(Text(w->SpinRed()), "10%");
  EXPECT_EQ(w->ChooseColorButton()->Icon().cacheKey(), swatch);
  // Once the picker is closed, losing the focus closes the window again.
  picker->hide();
  FocusPassesFrom(w, window);
  EXPECT_EQ(SegWindow::Existing(), nullptr);
}
