// The detail window on a real X server: Xvfb, started here on a free display,
// with no window manager. A second X connection plays the desktop: it moves the
// focus to PointerRoot and to None, as a window manager whose focus follows the
// pointer does, and maps a window of "another program" and gives it the focus.
#include "../session/SessionBytes.h"
#include "GuiTestApp.h"
#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"
#include "session/Globals.h"
#include "shell/App.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QString& displayName() {
  static QString name;
  return name;
}

// The desktop's side: its own connection to the server.
class Desktop {
 public:
  Desktop() : c_(xcb_connect(displayName().toLatin1().constData(), nullptr)) {}
  ~Desktop() { xcb_disconnect(c_); }
  bool Connected() const { return xcb_connection_has_error(c_) == 0; }
  void Focus(xcb_window_t w) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    Sync();
  }
  xcb_window_t FocusNow() {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    const xcb_window_t w = r ? r->focus : XCB_NONE;
    std::free(r);
    return w;
  }
  // A plain mapped window of another client, as another program's.
  xcb_window_t MapOtherWindow() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(c_, w);
    Sync();
    return w;
  }

  // The focus to w, falling back to None should w go: what the server leaves when
  // a window that a window manager framed had the focus and goes.
  void FocusFallingToNone(xcb_window_t w) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_NONE, w, XCB_CURRENT_TIME);
    Sync();
  }
  xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  // Moves the pointer to x, y of the screen.
  void Warp(int x, int y) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    xcb_warp_pointer(c_, XCB_NONE, screen->root, 0, 0, 0, 0, int16_t(x), int16_t(y));
    Sync();
  }

 private:
  // A round trip: what was sent has reached the server.
  void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  xcb_connection_t* c_;
};

bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

class DetailWindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (displayName().isEmpty()) GTEST_SKIP() << "no Xvfb to start: the detail window was not tried on a real X server";
    ASSERT_TRUE(desktop.Connected());
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
    window = &MainWindow::Instance();
    const QString path = dir.filePath("s.osn");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ExampleV2());
    f.close();
    App::Instance()->Event_OpenDocument(path);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  void TearDown() override {
    if (MainWindow::Exists()) {
      window->SetContentsChanged(false);
      delete window;
    }
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
  }
  // The desktop gives top the focus, as a window manager does on a click.
  bool GiveFocus(QWidget* top) {
    desktop.Focus(static_cast<xcb_window_t>(top->winId()));
    return WaitFor([top] { return QApplication::activeWindow() == top; });
  }
  // The window on row 1 in front with the focus, a beat typed in it.
  QPointer<SegWindow> OpenWithABeatTyped() {
    SegWindow::OpenOnRow(1, *window);
    QPointer<SegWindow> w = SegWindow::Existing();
    EXPECT_TRUE(w && QTest::qWaitForWindowExposed(w) && GiveFocus(w));
    if (w) w->SpinBeat()->SpinText()->setText("6.25");
    return w;
  }
  QString BeatCell() {
    CustomListBox& t = *window->SessionTable();
    return t.Cell(1, t.FindColByField(Beat));
  }

  QTemporaryDir dir;
  Desktop desktop;
  MainWindow* window = nullptr;
};
}  // namespace

TEST_F(DetailWindowOnX, FocusPassedToNoWindowLeavesItOpen) {
  const QPointer<SegWindow> w = OpenWithABeatTyped();
  ASSERT_TRUE(w);
  // The pointer away from the program's windows: no window is the pointer's.
  const QPoint away = window->screen()->geometry().bottomRight() - QPoint(2, 2);
  desktop.Warp(away.x(), away.y());
  for (const xcb_window_t none : {xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT), xcb_window_t(XCB_NONE)}) {
    SCOPED_TRACE(none == XCB_NONE ? "None" : "PointerRoot");
    ASSERT_TRUE(GiveFocus(w));
    desktop.Focus(none);
    ASSERT_EQ(desktop.FocusNow(), none);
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

TEST_F(DetailWindowOnX, AnotherWindowTakingTheFocusClosesItCommitting) {
  // Another program's window, given the focus by the desktop.
  QPointer<SegWindow> w = OpenWithABeatTyped();
  ASSERT_TRUE(w);
  const xcb_window_t other = desktop.MapOtherWindow();
  desktop.Focus(other);
  EXPECT_TRUE(WaitFor([&] { return w.isNull(); }));
  EXPECT_EQ(BeatCell().toStdString(), "6.25");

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

// Where the desktop sends keys to the pointer's window (PointerRoot), the window the
// pointer is in has the focus: when the focus passes to the pointer with the pointer
// in the main window, or the pointer enters the main window after that, the main
// window becomes the active one and the detail window closes, committing, as for a
// click there. Where keys go nowhere (None), the pointer changes nothing.
TEST_F(DetailWindowOnX, ThePointersWindowTakesTheFocusOnlyWhereKeysFollowThePointer) {
  const QRect screen = window->screen()->geometry();
  for (const bool enters : {false, true}) {
    // The root window as the focus sends the keys to the pointer's window too, as
    // the focus falls back to it when a dialog that held it goes.
    const xcb_window_t holders[] = {XCB_NONE, XCB_INPUT_FOCUS_POINTER_ROOT, desktop.Root()};
    for (const xcb_window_t none : holders) {
      const bool pointer = none != XCB_NONE;
      SCOPED_TRACE(std::string(none == XCB_NONE ? "None" : none == desktop.Root() ? "the root window" : "PointerRoot") +
                   (enters ? ", the pointer enters the main window" : ", the pointer is in the main window"));
      QPointer<SegWindow> w = SegWindow::Existing();
      if (!w) w = OpenWithABeatTyped();
      ASSERT_TRUE(w);
      ASSERT_TRUE(GiveFocus(w));
      const QRect main = window->frameGeometry();
      const QPoint inMain(main.left() + 20, main.top() + 60);
      // Away from every window of the program, or in the main window beside the detail window.
      const QPoint before = enters ? screen.bottomRight() - QPoint(2, 2) : inMain;
      desktop.Warp(before.x(), before.y());
      desktop.Focus(none);
      if (enters) {
        EXPECT_TRUE(WaitFor([&] { return !w || !w->isActiveWindow(); }));
        ASSERT_FALSE(w.isNull());
        desktop.Warp(inMain.x(), inMain.y());
      }
      if (pointer) {
        EXPECT_TRUE(WaitFor([&] { return w.isNull(); }));
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window; }));
        EXPECT_EQ(BeatCell().toStdString(), "6.25");
        // Undone, for the next case.
        MainWindow::MenuItem("EditUndo")->trigger();
      } else {
        EXPECT_TRUE(WaitFor([&] { return !w || !w->isActiveWindow(); }));
        QTest::qWait(300);
        EXPECT_FALSE(w.isNull());
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        EXPECT_EQ(BeatCell().toStdString(), "5.00");
      }
    }
  }
}

// Where keys follow the pointer, a modal dialog takes the focus back when the
// pointer is in it or in the window it blocks, so that Return answers it; with the
// pointer in no window of the program, nothing does.
TEST_F(DetailWindowOnX, AModalDialogTakesTheFocusWhereThePointerIsInTheProgram) {
  QDialog dialog(window);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setGeometry(window->frameGeometry().right() + 40, window->frameGeometry().top(), 200, 120);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QRect main = window->frameGeometry();
  const struct Place {
    const char* name;
    QPoint at;
    QWidget* active;
  } places[] = {
      {"the pointer in no window of the program", window->screen()->geometry().bottomRight() - QPoint(2, 2), nullptr},
      {"the pointer in the dialog", dialog.frameGeometry().center(), &dialog},
      {"the pointer in the main window behind it", QPoint(main.left() + 20, main.top() + 60), &dialog},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(GiveFocus(&dialog));
    desktop.Warp(p.at.x(), p.at.y());
    desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    if (p.active) {
      EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == p.active; }));
      QTest::qWait(300);
    } else {
      EXPECT_TRUE(WaitFor([&] { return !dialog.isActiveWindow(); }));
      QTest::qWait(300);
    }
    EXPECT_EQ(QApplication::activeWindow(), p.active);
  }
}

// A dialog of the program that held the focus goes, and the server leaves the focus
// to no window (None) or to the pointer's: the window the pointer is in takes it,
// as the toolkit's own request, stamped with an older event, is ignored. Ctrl+Z
// after the "File Saved" box reaches Undo without a click.
TEST_F(DetailWindowOnX, TheFocusOfADialogThatGoesPassesToThePointersWindow) {
  const QRect main = window->frameGeometry();
  desktop.Warp(main.left() + 20, main.top() + 60);
  for (const bool none : {true, false}) {
    SCOPED_TRACE(none ? "None" : "PointerRoot");
    auto* dialog = new QDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setGeometry(main.right() + 40, main.top(), 200, 120);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const auto id = static_cast<xcb_window_t>(dialog->winId());
    if (none)
      desktop.FocusFallingToNone(id);
    else
      desktop.Focus(id);
    ASSERT_TRUE(WaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
    dialog->close();
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == window; }));
  }
}

// Starts Xvfb on a free display when there is one to start, and runs the tests
// on it; without it the tests say they were skipped.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QProcess xvfb;
  const QString program = QStandardPaths::findExecutable("Xvfb");
  if (!program.isEmpty()) {
    // The server writes the display it took to standard output.
    xvfb.start(program, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (xvfb.waitForStarted(5000)) {
      QByteArray number;
      while (!number.contains('\n') && xvfb.waitForReadyRead(10000)) number += xvfb.readAllStandardOutput();
      if (number.contains('\n')) displayName() = ":" + QString::fromLatin1(number.trimmed());
    }
  }
  if (displayName().isEmpty()) {
    std::fprintf(stderr, "Xvfb could not be started: these tests are skipped.\n");
    qputenv("QT_QPA_PLATFORM", "offscreen");
  } else {
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", displayName().toLatin1());
  }
  const int result = RunWindowTests(argc, argv);
  if (xvfb.state() != QProcess::NotRunning) {
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000)) xvfb.kill();
    xvfb.waitForFinished(2000);
  }
  return result;
}
