// The detail window on a real X server: it closes, committing, once the keys go to
// another window, wherever the change comes from; focus that passes to no window
// leaves it open; a dialog it opened gives the focus back to it as it goes.
#include "DetailWindowOnX.h"
#include "GuiTestApp.h"
#include "platform/XServer.h"
#include "platform/XWatch.h"
#include "segwindow/BevelButton.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QTimer>

QString& displayName() {
  static QString name;
  return name;
}

namespace {
constexpr uint32_t kReturn = 0xff0d;  // the keysym of Return
}  // namespace

// Focus that passes to no window: PointerRoot and None, and a window of the window
// manager's own, which such a manager gives the focus while no window has it.
TEST_F(DetailWindowOnX, FocusPassedToNoWindowLeavesItOpen) {
  const QPointer<SegWindow> w = OpenWithABeatTyped();
  ASSERT_TRUE(w);
  // The pointer away from the program's windows: no window is the pointer's.
  WarpTo(Away());
  for (const char* none : {"PointerRoot", "None", "the window manager's own window"}) {
    SCOPED_TRACE(none);
    ASSERT_TRUE(GiveFocus(w));
    if (none == std::string("PointerRoot")) desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    if (none == std::string("None")) desktop.Focus(XCB_NONE);
    if (none == std::string("the window manager's own window")) desktop.FocusManagersOwnWindow();
    // The server has told the program: the window is no longer the active one.
    EXPECT_TRUE(WaitFor([&] { return !w || !w->isActiveWindow(); }));
    QTest::qWait(200);
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(SegWindow::Existing(), w.data());
    EXPECT_EQ(w->SpinBeat()->SpinText()->text().toStdString(), "6.25");
    EXPECT_EQ(BeatCell().toStdString(), "5.00");
  }
}

// With no desktop to decide, the detail window holds the keys while the user picks an
// entry of one of the main window's pop-up lists (which takes the keys for itself
// while it is open): the window closes, committing, and the keys go on to the main
// window, not to the root window the server would leave them to.
TEST_F(DetailWindowOnX, AWindowClosingWithTheKeysLeavesThemWithTheMainWindow) {
  const QPointer<SegWindow> w = OpenWithABeatTyped();
  ASSERT_TRUE(w);
  ASSERT_EQ(desktop.FocusNow(), Id(w));
  QComboBox* popup = window->CCMPopup();
  popup->showPopup();
  ASSERT_TRUE(WaitFor([popup] { return popup->view()->isVisible(); }));
  constexpr uint32_t kDown = 0xff54, kReturn = 0xff0d;
  desktop.Key(kDown);
  desktop.Key(kReturn);
  EXPECT_TRUE(WaitFor([&] { return w.isNull() || !w->isVisible(); }));
  EXPECT_EQ(BeatCell().toStdString(), "6.25");
  EXPECT_TRUE(WaitFor([&] { return desktop.FocusNow() == Id(window); })) << desktop.FocusNow();
}

// Another program's window, given the focus by the desktop, the pointer away from it
// or in it (as after a click there, or where the focus follows the pointer): straight
// from the detail window, or after the focus had passed to no window first (the
// detail window stays open), where the program's windows are told nothing of the
// change and the server tells only the root window.
TEST_F(DetailWindowOnX, AnotherWindowTakingTheFocusClosesItCommitting) {
  const xcb_window_t other = desktop.MapOtherWindow(1050, 850);
  const struct From {
    const char* name;
    bool viaNoWindow;
    xcb_window_t holder;  // with viaNoWindow
  } froms[] = {
      {"from the detail window", false, XCB_NONE},
      {"after PointerRoot", true, XCB_INPUT_FOCUS_POINTER_ROOT},
      {"after the root window", true, desktop.Root()},
      {"after None", true, XCB_NONE},
  };
  QPointer<SegWindow> w;
  for (const From& from : froms) {
    for (const bool pointerInIt : {false, true}) {
      SCOPED_TRACE(std::string(from.name) + (pointerInIt ? ", the pointer in it" : ", the pointer away from it"));
      WarpTo(pointerInIt ? QPoint(1100, 900) : Away());
      w = OpenWithABeatTyped();
      ASSERT_TRUE(w);
      if (from.viaNoWindow) {
        desktop.Focus(from.holder);
        ASSERT_TRUE(WaitFor([&] { return !w || !w->isActiveWindow(); }));
        QTest::qWait(200);
        // No window took the keys: the detail window is still open.
        ASSERT_FALSE(w.isNull());
      }
      desktop.Focus(other);
      ASSERT_TRUE(WaitFor([&] { return w.isNull(); }));
      EXPECT_EQ(BeatCell().toStdString(), "6.25");
      MainWindow::MenuItem("EditUndo")->trigger();
    }
  }

  // The main window, after the focus had passed to no window.
  w = OpenWithABeatTyped();
  ASSERT_TRUE(w);
  w->SpinBeat()->SpinText()->setText("7.50");
  desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
  EXPECT_TRUE(WaitFor([&] { return !w || !w->isActiveWindow(); }));
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(GiveFocus(window));
  EXPECT_TRUE(WaitFor([&] { return w.isNull(); }));
  EXPECT_EQ(BeatCell().toStdString(), "7.50");
}

// Where the desktop sends the keys to whatever window the pointer is in (PointerRoot,
// or the root window the focus fell back to), the pointer in the main window gives
// the main window the keys: the detail window closes, committing, as for a click
// there. The desktop's focus stays as the desktop set it, and no window is made the
// active one: the program takes nothing. Where keys go nowhere (None), the pointer
// changes nothing.
TEST_F(DetailWindowOnX, TheKeysFollowingThePointerIntoTheMainWindowCloseIt) {
  for (const bool enters : {false, true}) {
    const xcb_window_t holders[] = {XCB_NONE, XCB_INPUT_FOCUS_POINTER_ROOT, desktop.Root()};
    for (const xcb_window_t holder : holders) {
      const bool pointer = holder != XCB_NONE;
      SCOPED_TRACE(std::string(holder == XCB_NONE             ? "None"
                               : holder == desktop.Root() ? "the root window"
                                                          : "PointerRoot") +
                   (enters ? ", the pointer enters the main window" : ", the pointer is in the main window"));
      QPointer<SegWindow> w = SegWindow::Existing();
      if (!w) w = OpenWithABeatTyped();
      ASSERT_TRUE(w);
      ASSERT_TRUE(GiveFocus(w));
      // Away from every window of the program, or in the main window beside the detail window.
      WarpTo(enters ? Away() : InMain());
      desktop.Focus(holder);
      if (enters) {
        EXPECT_TRUE(WaitFor([&] { return !w || !w->isActiveWindow(); }));
        ASSERT_FALSE(w.isNull());
        WarpTo(InMain());
      }
      if (pointer) {
        EXPECT_TRUE(WaitFor([&] { return w.isNull(); }));
        EXPECT_EQ(BeatCell().toStdString(), "6.25");
        // Undone, for the next case.
        MainWindow::MenuItem("EditUndo")->trigger();
      } else {
        EXPECT_TRUE(WaitFor([&] { return !w || !w->isActiveWindow(); }));
        EXPECT_TRUE(WaitFor([this] { return window->underMouse(); }));
        QTest::qWait(300);
        EXPECT_FALSE(w.isNull());
        EXPECT_EQ(BeatCell().toStdString(), "5.00");
      }
      EXPECT_EQ(desktop.FocusNow(), holder);
      EXPECT_EQ(QApplication::activeWindow(), nullptr);
    }
  }
}

// The desktop's focus starts following the pointer while the pointer is already in
// the main window (a desktop sets PointerRoot a moment after the pointer entered a
// window, or the focus falls back to the root window): the keys go to the main
// window from then on, and the detail window closes, committing, although the
// pointer did not move.
TEST_F(DetailWindowOnX, TheFocusFollowingThePointerLaterClosesIt) {
  for (const xcb_window_t holder : {xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT), desktop.Root()}) {
    SCOPED_TRACE(holder == desktop.Root() ? "the root window" : "PointerRoot");
    const QPointer<SegWindow> w = OpenWithABeatTyped();
    ASSERT_TRUE(w);
    // The window that held the focus went: keys go nowhere; the pointer enters the main window.
    WarpTo(Away());
    desktop.Focus(XCB_NONE);
    EXPECT_TRUE(WaitFor([&] { return !w || !w->isActiveWindow(); }));
    WarpTo(InMain());
    ASSERT_TRUE(WaitFor([this] { return window->underMouse(); }));
    QTest::qWait(200);
    ASSERT_FALSE(w.isNull());
    desktop.Focus(holder);
    EXPECT_TRUE(WaitFor([&] { return w.isNull(); }));
    EXPECT_EQ(BeatCell().toStdString(), "6.25");
    EXPECT_EQ(desktop.FocusNow(), holder);
    MainWindow::MenuItem("EditUndo")->trigger();
  }
}

// The colour picker of the detail window, answered with Return while the pointer is
// over the main window: the focus goes back to the detail window, which stays open
// with the chosen colour and the typed beat, and the keys go there. Where the desktop
// gives the main window the focus as the picker goes, the detail window closes,
// committing both, although it was no longer the active window to be deactivated.
TEST_F(DetailWindowOnX, ThePickerGivesTheFocusBackAsItGoes) {
  if (!desktop.CanPressKeys()) GTEST_SKIP() << "the X server has no test extension to press keys with";
  for (const bool desktopTakesIt : {false, true}) {
    SCOPED_TRACE(desktopTakesIt ? "the desktop gives the main window the focus" : "no desktop decides");
    const QPointer<SegWindow> w = OpenWithABeatTyped();
    ASSERT_TRUE(w);
    // Once the picker is shown with the focus: red, the pointer over the main window, Return.
    bool answered = false;
    QTimer drive;
    QObject::connect(&drive, &QTimer::timeout, [&] {
      auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (answered || !picker || QGuiApplication::focusWindow() != picker->windowHandle()) return;
      answered = true;
      picker->setCurrentColor(QColor(255, 0, 0));
      WarpTo(InMain());
      desktop.Key(kReturn);
    });
    drive.start(20);
    const QPoint button = w->ChooseColorButton()->mapToGlobal(w->ChooseColorButton()->rect().center());
    WarpTo(button);
    desktop.Click();
    ASSERT_TRUE(WaitFor([&] { return answered && !QApplication::activeModalWidget(); }));
    drive.stop();
    if (desktopTakesIt) desktop.Focus(Id(window));
    if (desktopTakesIt) {
      EXPECT_TRUE(WaitFor([&] { return w.isNull(); }));
      CustomListBox& t = *window->SessionTable();
      EXPECT_EQ(BeatCell().toStdString(), "6.25");
      EXPECT_EQ(t.Cell(1, t.FindColByField(Red)).toStdString(), "100%");
      EXPECT_EQ(t.Cell(1, t.FindColByField(Green)).toStdString(), "0%");
      MainWindow::MenuItem("EditUndo")->trigger();
      continue;
    }
    EXPECT_TRUE(WaitFor([&] { return w && QApplication::activeWindow() == w; }));
    QTest::qWait(200);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(desktop.FocusNow(), Id(w));
    EXPECT_EQ(w->SpinRed()->SpinText()->text().toStdString(), "100%");
    EXPECT_EQ(w->SpinGreen()->SpinText()->text().toStdString(), "0%");
    EXPECT_EQ(w->SpinBeat()->SpinText()->text().toStdString(), "6.25");
    EXPECT_EQ(BeatCell().toStdString(), "5.00");
    EXPECT_EQ(window->windowTitle().toStdString(), "Lumacraft - s.osn");
    w->close();
    MainWindow::MenuItem("EditUndo")->trigger();
  }
}

// A dialog that held the focus gives it back, as it goes, to the window it was
// opened from where that window held it, wherever the pointer is; where the keys had
// reached that window only because the focus follows the pointer (or no window of
// the program had them, as at start-up), to the window the dialog belongs to, so
// that the focus is never left to fall to the root window or None: it comes to that
// window before the dialog's window is unmapped, as another client of the server (a
// window manager that would pick a window of its own choice) sees it. Where the keys
// reached the dialog only because the focus follows the pointer when it was
// answered, they follow the pointer on and nothing takes the focus.
TEST_F(DetailWindowOnX, ADialogGivesTheFocusBackToTheWindowItWasOpenedFrom) {
  if (!desktop.CanPressKeys()) GTEST_SKIP() << "the X server has no test extension to press keys with";
  const struct Case {
    const char* name;
    bool mainHeld;
    bool dialogHeld;
    bool fallsToNone = false;  // the dialog's focus reverts to None as it goes
  } cases[] = {
      {"both held the focus", true, true},
      {"both held the focus, the dialog's falling to None as it goes", true, true, true},
      {"the keys had followed the pointer into the main window", false, true},
      {"the keys followed the pointer into the dialog as it was answered", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarpTo(InMain());
    if (c.mainHeld) {
      ASSERT_TRUE(GiveFocus(window));
    } else {
      desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
      ASSERT_TRUE(WaitFor([] { return !QApplication::activeWindow(); }));
    }
    QDialog dialog(window);
    dialog.setGeometry(window->frameGeometry().right() - 300, window->frameGeometry().bottom() + 40, 200, 120);
    XWatch watch(displayName());
    xcb_window_t dialogId = XCB_NONE;  // as the dialog is shown
    bool answered = false;
    QTimer::singleShot(0, &dialog, [&] {
      // The desktop gives the dialog the focus; the pointer leaves every window of the
      // program, or the focus follows it into the dialog; Escape answers the dialog.
      ASSERT_TRUE(GiveFocus(&dialog));
      if (c.fallsToNone) desktop.FocusFallingToNone(Id(&dialog));
      if (c.dialogHeld) {
        WarpTo(Away());
      } else {
        WarpTo(dialog.frameGeometry().center());
        desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
        ASSERT_TRUE(WaitFor([] { return !QApplication::activeWindow(); }));
      }
      dialogId = Id(&dialog);
      for (const xcb_window_t w : {desktop.Root(), Id(window), dialogId}) watch.Watch(w);
      desktop.Key(kEscape);
      answered = true;
    });
    QTimer::singleShot(kXGiveUp, &dialog, &QDialog::accept);  // should the key go astray
    dialog.exec();
    ASSERT_TRUE(answered);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    if (c.dialogHeld) {
      EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == window; }));
      EXPECT_EQ(desktop.FocusNow(), Id(window));
      const XWatch::Event focused{XCB_FOCUS_IN, Id(window)}, unmapped{XCB_UNMAP_NOTIFY, dialogId},
          fellBack{XCB_FOCUS_IN, desktop.Root()};
      EXPECT_TRUE(WaitFor([&] { return watch.Sent(focused) && watch.Sent(unmapped); }));
      EXPECT_LT(watch.Place(focused), watch.Place(unmapped));
      EXPECT_FALSE(watch.Sent(fellBack));
    } else {
      QTest::qWait(300);
      EXPECT_NE(desktop.FocusNow(), Id(window));
      EXPECT_EQ(QApplication::activeWindow(), nullptr);
    }
  }
}

// A dialog opened as another one goes (the "File Saved" message after the save
// dialog) gives the focus back, as it goes, to the window the first one gave it
// back to, though the toolkit had not heard of that yet when it opened.
TEST_F(DetailWindowOnX, ADialogRightAfterAnotherGivesTheFocusBackToTheSameWindow) {
  if (!desktop.CanPressKeys()) GTEST_SKIP() << "the X server has no test extension to press keys with";
  WarpTo(Away());
  ASSERT_TRUE(GiveFocus(window));
  QDialog first(window), second(window);
  first.setGeometry(window->frameGeometry().right() - 300, window->frameGeometry().bottom() + 40, 200, 120);
  second.setGeometry(first.geometry());
  int answered = 0;
  AnswerWithEscape(first, answered);
  AnswerWithEscape(second, answered);
  ASSERT_EQ(answered, 2);
  EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == window; }));
  EXPECT_EQ(desktop.FocusNow(), Id(window));
}

// A dialog that closes at once as its own question is answered (a file dialog
// after "Do you want to replace it?"), then a message: the focus the question gave
// back to the dialog goes on to the window the dialog was opened from.
TEST_F(DetailWindowOnX, ADialogClosedWithItsQuestionStillGivesTheFocusBack) {
  if (!desktop.CanPressKeys()) GTEST_SKIP() << "the X server has no test extension to press keys with";
  WarpTo(Away());
  ASSERT_TRUE(GiveFocus(window));
  QDialog dialog(window), message(window);
  dialog.setGeometry(window->frameGeometry().right() - 300, window->frameGeometry().bottom() + 40, 200, 120);
  message.setGeometry(dialog.geometry());
  QDialog question(&dialog);
  question.setGeometry(dialog.geometry().translated(20, 20));
  int answered = 0;
  QTimer::singleShot(0, &dialog, [&] {
    ASSERT_TRUE(GiveFocus(&dialog));
    AnswerWithEscape(question, answered);
    dialog.accept();  // as the question is answered, before anything else is heard
  });
  QTimer::singleShot(kXGiveUp, &dialog, &QDialog::accept);
  dialog.exec();
  AnswerWithEscape(message, answered);
  ASSERT_EQ(answered, 2);
  EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == window; }));
  EXPECT_EQ(desktop.FocusNow(), Id(window));
}

// Starts Xvfb on a free display when there is one to start, and runs the tests
// on it; without it the tests say they were skipped.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The file dialog keeps its last folder in Qt's settings: here, not in the user's.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  const XServer server;
  displayName() = server.Display();
  return RunWindowTests(argc, argv);
}
