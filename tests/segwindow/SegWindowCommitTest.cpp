#include "SegWindowFixture.h"
#include "platform/Beep.h"
#include "platform/WindowFocus.h"
#include "segwindow/BevelButton.h"

#include <QAction>
#include <QCursor>
#include <QLocale>
#include <QScreen>
#include <QTest>

namespace {
class CommitTest : public SegWindowTest {
 protected:
  void SetUp() override {
    SegWindowTest::SetUp();
    OpenSession(SessionOf(3, 2, 3));
    // The table as a rebuild leaves it, with no undo step.
    osnSession::Update(*window);
    osnSession::UndoBuffer.clear();
    window->SetContentsChanged(false);
    saved = Globals::CurSession->Raw;
  }
  QByteArray saved;
};
}  // namespace

TEST_F(CommitTest, OpeningAndLeavingChangesNothing) {
  SegWindow::OpenOnRow(1, *window);
  SegWindow& w = SegWindow::Instance();
  EXPECT_EQ(w.SegNavigator()->Row(), 1);
  w.SegNavigator()->NextButton_Action();
  w.close();
  EXPECT_EQ(Globals::CurSession->Raw, saved);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_FALSE(window->ContentsChanged());
  EXPECT_FALSE(table().ShowDiffs);
}

TEST_F(CommitTest, NextCommitsTheRowItLeavesAsOneUndoStep) {
  SegWindow::OpenOnRow(1, *window);
  SegWindow& w = SegWindow::Instance();
  w.SpinBeat()->SpinText()->setText("7.5");  // typed, not yet validated
  w.PopupSWave()->setCurrentIndex(4);
  QTest::mouseClick(w.SegNavigator()->NextButton(), Qt::LeftButton);
  EXPECT_EQ(CellOf(1, Beat), "7.50");
  EXPECT_EQ(CellOf(1, SWave), "Saw Down");
  EXPECT_EQ(Globals::CurSession->Segments[1].Value(Beat), 750);
  EXPECT_EQ(Globals::CurSession->Segments[1].Value(SWave), 4);
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  EXPECT_TRUE(window->ContentsChanged());
  EXPECT_TRUE(table().ShowDiffs);
  // Now on row 2, loaded from the rebuilt session.
  EXPECT_EQ(w.SegNavigator()->Row(), 2);
  EXPECT_EQ(Text(w.SpinBeat()), "5.02");
  EXPECT_EQ(table().ListIndex(), 2);
  // Closing with nothing changed on row 2 adds no step; Undo takes the edit back.
  w.close();
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  MainWindow::MenuItem("EditUndo")->trigger();
  EXPECT_EQ(CellOf(1, Beat), "5.01");
  EXPECT_EQ(Globals::CurSession->Raw, saved);
}

TEST_F(CommitTest, CommitWritesClampedFormattedValues) {
  struct Case {
    const char* spin;
    int field;
    const char* typed;
    const char* cell;
  } cases[] = {
      {"SpinBeat", Beat, "999.99", "655.35"}, {"SpinBeat", Beat, "", "0.00"},  {"SpinPitchL", PitchL, "12.3", "12.30"},
      {"SpinVolume", SoundVolume, "150%", "100%"}, {"SpinVolume", SoundVolume, "7", "7%"},
      {"SpinRed", Red, "x", "0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin + std::string(" ") + c.typed);
    SegWindow::OpenOnRow(1, *window);
    SegWindow& w = SegWindow::Instance();
    qobject_cast<SpinControl*>(w.Control(c.spin))->SpinText()->setText(c.typed);
    w.close();
    EXPECT_EQ(CellOf(1, c.field), c.cell);
  }
}

TEST_F(CommitTest, StoredValuesAboveSixFiftyFiveSurviveOpeningTheWindow) {
  QByteArray img = SessionOf(2, 2, 3);
  img[12 + 24 + 2] = char(0xFF);  // segment 1's beat: 655.35
  img[12 + 24 + 3] = char(0xFF);
  OpenSession(img);
  const QByteArray before = Globals::CurSession->Raw;
  SegWindow::OpenOnRow(1, *window);
  EXPECT_EQ(Text(SegWindow::Instance().SpinBeat()), "655.35");
  SegWindow::Instance().close();
  EXPECT_EQ(Globals::CurSession->Raw, before);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
}

TEST_F(CommitTest, AListWithoutANameLeavesItsCell) {
  SegWindow::OpenOnRow(1, *window);
  SegWindow& w = SegWindow::Instance();
  const QString before = CellOf(1, SModWave);
  w.PopupSModWave()->SetListIndex(-1);
  w.SpinBeat()->SpinText()->setText("9.00");
  w.close();
  EXPECT_EQ(CellOf(1, SModWave), before);
  EXPECT_EQ(CellOf(1, Beat), "9.00");
}

TEST_F(CommitTest, ATimeTypedForTheFirstRowIsSetBackByTheRebuild) {
  SegWindow::OpenOnRow(0, *window);
  SegWindow& w = SegWindow::Instance();
  w.SpinSegTime()->SpinText()->setText("30");
  w.SpinBeat()->SpinText()->setText("8");
  w.close();
  EXPECT_EQ(CellOf(0, SegTime), "0.00");
  EXPECT_EQ(CellOf(0, Beat), "8.00");
}

TEST_F(CommitTest, DoubleClickingARowOpensTheWindowBelowTheMainWindow) {
  window->move(50, 40);
  QApplication::processEvents();
  const QRect cell = table().visualRect(table().model()->index(2, 0));
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, cell.center());
  SegWindow* w = SegWindow::Existing();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isHidden());
  EXPECT_EQ(w->SegNavigator()->Row(), 2);
  EXPECT_EQ(Text(w->SpinBeat()), "5.02");
  const int below = window->geometry().top() + window->frameGeometry().height();
  const QRect avail = window->screen()->availableGeometry();
  EXPECT_EQ(w->geometry().top(), std::min(below, avail.bottom() + 1 - w->height()));
  EXPECT_TRUE(avail.contains(w->geometry()));
}

TEST_F(SegWindowTest, DoubleClickingARowOfAViewOnlySessionBeepsAndOpensNothing) {
  // Version 3 has no known layout: its rows can be looked at but not edited.
  OpenSession(SessionOf(3, 3));
  int beeps = 0;
  const Platform::BeepHook old = Platform::SetBeepHook([&] { ++beeps; });
  const QRect cell = table().visualRect(table().model()->index(1, 0));
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, cell.center());
  Platform::SetBeepHook(old);
  EXPECT_EQ(SegWindow::Existing(), nullptr);
  EXPECT_GE(beeps, 1);
}

TEST_F(CommitTest, LosingTheFocusClosesAndCommitsOnce) {
  SegWindow::OpenOnRow(1, *window);
  SegWindow* w = &SegWindow::Instance();
  w->SpinBeat()->SpinText()->setText("6.00");
  FocusPassesFrom(w, window);
  EXPECT_EQ(SegWindow::Existing(), nullptr);
  EXPECT_EQ(CellOf(1, Beat), "6.00");
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  // A new window on the next use, with 20 controls, not 40.
  SegWindow& again = SegWindow::Instance();
  EXPECT_NE(&again, w);
  EXPECT_EQ(again.Ctrls.size(), 20);
  EXPECT_EQ(again.SegNavigator()->Row(), 0);
}

TEST_F(CommitTest, ClosingTheMainWindowCommitsTheDetailWindowBeforeAsking) {
  SegWindow::OpenOnRow(1, *window);
  SegWindow::Instance().SpinBeat()->SpinText()->setText("6.00");
  dialogs.answers = {Platform::Dialogs::Answer::Cancel};
  window->close();
  // The question came after the commit had marked the session modified.
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(SegWindow::Existing(), nullptr);
  EXPECT_EQ(CellOf(1, Beat), "6.00");
  EXPECT_TRUE(MainWindow::Exists());
}

TEST_F(CommitTest, ClosingTheMainWindowBuildsNoDetailWindow) {
  window->SetContentsChanged(false);
  int built = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) built += qobject_cast<SegWindow*>(top) != nullptr;
  window->close();
  int after = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) after += qobject_cast<SegWindow*>(top) != nullptr;
  EXPECT_EQ(after, built);
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(CommitTest, OnlyTheControlsTheUserChangedAreWritten) {
  // Cells the table holds otherwise than the window loaded them keep their texts
  // where the user left the window's control as it was; the changed one is written.
  SegWindow::OpenOnRow(1, *window);
  SegWindow& w = SegWindow::Instance();
  table().SetCell(1, table().FindColByField(PitchL), "123.00");
  table().SetCell(1, table().FindColByField(SWave), "Triangle");
  w.SpinBeat()->SpinText()->setText("7.00");
  w.close();
  EXPECT_EQ(CellOf(1, PitchL).toStdString(), "123.00");
  EXPECT_EQ(CellOf(1, SWave).toStdString(), "Triangle");
  EXPECT_EQ(CellOf(1, Beat).toStdString(), "7.00");
  EXPECT_EQ(Globals::CurSession->Segments[1].Value(Beat), 700);
}

TEST_F(CommitTest, ANewNumberFormatRewritesNoFieldTheUserLeftAlone) {
  // Segment 1's left pitch is 14.48. The user's number settings change to a
  // decimal comma while the window is open, the program told or not; then the
  // beat is stepped up with the arrows, or nothing is changed.
  QByteArray img = Globals::CurSession->Raw;
  const int pitch = 12 + 24 + 2 * PitchL, beat = 12 + 24 + 2 * Beat;
  img[pitch] = char(1448 & 0xFF);
  img[pitch + 1] = char(1448 >> 8);
  QByteArray stepped = img;
  stepped[beat] = char(601 & 0xFF);
  stepped[beat + 1] = char(601 >> 8);
  for (const bool told : {true, false}) {
    for (const bool step : {true, false}) {
      SCOPED_TRACE(std::string(told ? "told" : "not told") + (step ? ", beat stepped up" : ", nothing changed"));
      QLocale::setDefault(QLocale::c());
      QEvent back(QEvent::LocaleChange);
      QApplication::sendEvent(qApp, &back);
      OpenSession(img);
      osnSession::UndoBuffer.clear();
      SegWindow::OpenOnRow(1, *window);
      SegWindow& w = SegWindow::Instance();
      ASSERT_EQ(Text(w.SpinPitchL()).toStdString(), "14.48");
      QLocale::setDefault(QLocale(QLocale::German));
      if (told) {
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(qApp, &change);
        // The window shows the new format, as the table does.
        EXPECT_EQ(Text(w.SpinPitchL()).toStdString(), "14,48");
        EXPECT_EQ(CellOf(1, PitchL).toStdString(), "14,48");
      }
      if (step) w.SpinBeat()->SpinArrows_Up();
      w.close();
      EXPECT_EQ(Differences(Globals::CurSession->Raw, step ? stepped : img), "");
      EXPECT_EQ(osnSession::UndoBuffer.size(), step ? 1u : 0u);
      EXPECT_EQ(CellOf(1, PitchL).toStdString(), "14,48");
    }
  }
  QLocale::setDefault(QLocale::c());
  QEvent back(QEvent::LocaleChange);
  QApplication::sendEvent(qApp, &back);
}

TEST_F(CommitTest, NothingOfTheWindowRunsOnceItsDestructionHasBegun) {
  // The main window deleted with the detail window open, a colour spin holding the
  // focus with a value typed in it: the spin's loss of the focus on the way out
  // validates it, and its change reaches no handler of the half-destroyed window.
  SegWindow::OpenOnRow(1, *window);
  const QPointer<SegWindow> w = &SegWindow::Instance();
  QApplication::setActiveWindow(w);
  QLineEdit* red = w->SpinRed()->SpinText();
  red->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), red);
  red->setText("7");
  int changes = 0;
  QObject::connect(w->SpinRed(), &SpinControl::Change, [&changes] { ++changes; });
  const QByteArray before = Globals::CurSession->Raw;
  delete window;
  EXPECT_TRUE(w.isNull());
  EXPECT_FALSE(MainWindow::Exists());
  EXPECT_EQ(SegWindow::Existing(), nullptr);
  EXPECT_EQ(Globals::CurSession->Raw, before);
  EXPECT_EQ(changes, 0);
}

TEST_F(CommitTest, TheWindowClosesWhenAnotherWindowTakesTheFocusNotWhenNoneDoes) {
  // The window loses the active state; the desktop then says where its focus went.
  // A focus that passed to no window (PointerRoot or None on X, as a desktop whose
  // focus follows the pointer sets it when the pointer enters the window) keeps
  // the window open with what was typed; a window that took it closes it, committing.
  using Platform::FocusHolder;
  // The window system makes top the focus window, as the desktop does.
  const auto activate = [](QWidget* top) {
    top->activateWindow();
    return QTest::qWaitFor([top] {
      return QGuiApplication::focusWindow() == top->windowHandle() && QApplication::activeWindow() == top;
    });
  };
  const struct Case {
    const char* name;
    FocusHolder desktop;
    bool mainWindowTakesIt;
    bool closes;
  } cases[] = {
      {"focus passed to no window", FocusHolder::NoWindow, false, false},
      {"focus passed to the pointer's window", FocusHolder::PointerWindow, false, false},
      {"another program's window took the focus", FocusHolder::AWindow, false, true},
      {"the main window took the focus", FocusHolder::NoWindow, true, true},
  };
  // The pointer in no window of the program.
  QCursor::setPos(-1000, -1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SegWindow::OpenOnRow(1, *window);
    const QPointer<SegWindow> w = &SegWindow::Instance();
    ASSERT_TRUE(activate(w));
    w->SpinBeat()->SpinText()->setText("6.25");
    // From here on the desktop tells where its focus went.
    const Platform::FocusHolderHook old = Platform::SetFocusHolderHook([&c] { return c.desktop; });
    if (c.mainWindowTakesIt)
      ASSERT_TRUE(activate(window));
    else
      QApplication::setActiveWindow(nullptr);  // the focus left the program's windows
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Platform::SetFocusHolderHook(old);
    EXPECT_EQ(w.isNull(), c.closes);
    EXPECT_EQ(SegWindow::Existing() == nullptr, c.closes);
    EXPECT_EQ(CellOf(1, Beat).toStdString(), c.closes ? "6.25" : "5.01");
    if (w) {
      // Still the user's, with what was typed; a window of the program that takes
      // the focus from there closes it, though nothing was active to deactivate.
      EXPECT_EQ(Text(w->SpinBeat()).toStdString(), "6.25");
      EXPECT_TRUE(activate(window));
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(w.isNull());
      EXPECT_EQ(CellOf(1, Beat).toStdString(), "6.25");
    }
    MainWindow::MenuItem("EditUndo")->trigger();
  }
}

TEST_F(CommitTest, TheKeysFollowingThePointerIntoAnotherWindowCloseTheWindow) {
  // Where the desktop sends the keys to whatever window the pointer is in (PointerRoot
  // on X), the toolkit is told of no focus: the pointer entering the main window gives
  // it the keys all the same, and the detail window closes, committing. No window is
  // made the active one. The pointer in no window of the program, or keys that go
  // nowhere, leave the detail window open with what was typed.
  using Platform::DesktopFocus;
  using Platform::FocusHolder;
  const struct Case {
    const char* name;
    DesktopFocus entered;
    bool closes;
  } cases[] = {
      {"keys follow the pointer into the main window", {FocusHolder::PointerWindow, window}, true},
      {"keys follow the pointer, which is in no window of the program", {FocusHolder::PointerWindow}, false},
      {"keys go nowhere", {FocusHolder::NoWindow}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SegWindow::OpenOnRow(1, *window);
    const QPointer<SegWindow> w = &SegWindow::Instance();
    QApplication::setActiveWindow(w);
    w->SpinBeat()->SpinText()->setText("6.25");
    // The focus passes to no window, the pointer in the detail window; then the
    // pointer enters the main window.
    DesktopFocus desktop{c.entered.holder == FocusHolder::NoWindow ? FocusHolder::NoWindow : FocusHolder::PointerWindow,
                         w};
    if (c.entered.holder == FocusHolder::NoWindow) desktop.window = nullptr;
    const Platform::FocusHolderHook old = Platform::SetFocusHolderHook([&desktop] { return desktop; });
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(w.isNull());
    desktop = c.entered;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window, &enter);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Platform::SetFocusHolderHook(old);
    EXPECT_EQ(w.isNull(), c.closes);
    EXPECT_EQ(CellOf(1, Beat).toStdString(), c.closes ? "6.25" : "5.01");
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    if (w) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (CellOf(1, Beat) != "5.01") MainWindow::MenuItem("EditUndo")->trigger();
  }
}
