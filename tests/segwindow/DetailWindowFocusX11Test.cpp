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
#include <QFile>
#include <QLineEdit>
#include <QProcess>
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
