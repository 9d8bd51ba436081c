// Where the desktop sends the keys to whatever window the pointer is in, the keys
// typed go where the user points: the pointer passing over a window of the program
// leaves the desktop's focus as the desktop set it, also with a dialog open.
#include "DetailWindowOnX.h"

#include <QDialog>

namespace {
constexpr uint32_t kKeyA = 0x61;  // the keysym of "a"
}  // namespace

// PointerRoot, the root window a focus fell back to, None: the pointer goes from no
// window into the main window and on into another program's window, and a key is
// pressed in each. The keys go where the server sends them (to the pointer's window,
// or nowhere with None), and the focus is the desktop's all along.
TEST_F(DetailWindowOnX, ThePointerPassingOverTheProgramLeavesTheKeysWithThePointer) {
  if (!desktop.CanPressKeys()) GTEST_SKIP() << "the X server has no test extension to press keys with";
  const QRect screen = window->screen()->geometry();
  desktop.MapOtherWindow(screen.right() - 300, screen.bottom() - 200);
  const QPoint inOther(screen.right() - 200, screen.bottom() - 150);
  KeyCounter main(window);
  for (const xcb_window_t holder : {xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT), desktop.Root(), xcb_window_t(XCB_NONE)}) {
    const bool keysFollow = holder != XCB_NONE;
    // Keys that go nowhere are waited for a second.
    const int limit = keysFollow ? kXWait : 1000;
    SCOPED_TRACE(holder == XCB_NONE ? "None" : holder == desktop.Root() ? "the root window" : "PointerRoot");
    WarpTo(Away());
    desktop.Focus(holder);
    desktop.KeyPressesReceived();
    main.presses = 0;
    ASSERT_TRUE(WaitFor([this] { return !window->underMouse(); }));

    // Into the main window: a key pressed there reaches it where keys follow the pointer.
    WarpTo(InMain());
    ASSERT_TRUE(WaitFor([this] { return window->underMouse(); }));
    desktop.Key(kKeyA);
    EXPECT_EQ(QTest::qWaitFor([&] { return main.presses == 1; }, limit), keysFollow);
    EXPECT_EQ(desktop.FocusNow(), holder);

    // On into the other program's window: the key reaches that window, not the program.
    WarpTo(inOther);
    ASSERT_TRUE(WaitFor([this] { return !window->underMouse(); }));
    desktop.Key(kKeyA);
    int received = 0;
    EXPECT_EQ(QTest::qWaitFor([&] { return (received += desktop.KeyPressesReceived()) == 1; }, limit), keysFollow);
    EXPECT_EQ(main.presses, keysFollow ? 1 : 0);
    EXPECT_EQ(desktop.FocusNow(), holder);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
  }
}

// With a modal dialog of the program open and the keys following the pointer,
// neither the dialog nor the window it blocks takes the focus, wherever the pointer
// goes: keys typed over another program's window stay that window's.
TEST_F(DetailWindowOnX, WithADialogOpenThePointerTakesNoFocus) {
  QDialog dialog(window);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setGeometry(window->frameGeometry().right() - 300, window->frameGeometry().bottom() + 40, 200, 120);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kXWait));
  // The toolkit tells the dialog of the pointer's entry; the blocked window hears nothing.
  const struct Place {
    const char* name;
    QPoint at;
    QWidget* told;
  } places[] = {
      {"the pointer in no window of the program", Away(), nullptr},
      {"the pointer in the dialog", dialog.frameGeometry().center(), &dialog},
      {"the pointer in the main window behind it", InMain(), nullptr},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(GiveFocus(&dialog));
    WarpTo(Away());
    desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    EXPECT_TRUE(WaitFor([&] { return !dialog.isActiveWindow(); }));
    WarpTo(p.at);
    if (p.told) {
      EXPECT_TRUE(WaitFor([&] { return p.told->underMouse(); }));
    }
    QTest::qWait(300);
    EXPECT_EQ(desktop.FocusNow(), xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT));
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
  }
}
