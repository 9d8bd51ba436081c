// The keys and the detail window on every desktop: a bare X server, twm (its focus
// following the pointer into a window, and with NoTitleFocus, where keys follow the
// pointer), openbox (click to focus, focus following the mouse) and xfwm4, each
// started by the test; a desktop whose window manager is not installed or does not
// come up is skipped, saying why. The user clicks and types through the server's
// test extension; another program's window is a window of another client.
#include "DetailWindowOnX.h"
#include "platform/AnswerDialogs.h"
#include "platform/WindowManager.h"
#include "segwindow/BevelButton.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace {
constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kControl = 0xffe3;
constexpr uint32_t kAlt = 0xffe9;
constexpr uint32_t kKeyS = 0x73, kKeyY = 0x79, kKeyZ = 0x7a;

// The folder the window managers keep what they write in, for the whole run.
const QString& ManagersFolder() {
  static QTemporaryDir dir;
  static const QString path = dir.path();
  return path;
}

class OnADesktop : public DetailWindowOnX, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override {
    if (displayName().isEmpty()) GTEST_SKIP() << "no Xvfb to start: the desktops were not tried";
    if (!desktop.CanPressKeys()) GTEST_SKIP() << "the X server has no test extension to press keys with";
    // The pointer away from where the windows come, before any comes.
    desktop.Warp(1278, 1022);
    desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    manager_ = std::make_unique<WindowManager>(GetParam(), displayName(), ManagersFolder());
    if (!manager_->WhyNot().isEmpty()) GTEST_SKIP() << manager_->WhyNot().toStdString();
    DetailWindowOnX::SetUp();
  }
  void TearDown() override {
    DetailWindowOnX::TearDown();
    manager_.reset();
  }
  // Whether the desktop sends the keys to whatever window the pointer is in.
  bool KeysFollowThePointer() const { return GetParam() == Desktop::TwmNoTitleFocus; }
  void Click(const QWidget* w, QPoint at) {
    WarpTo(w->mapToGlobal(at));
    // Where keys follow the pointer, the desktop has let the focus follow it before
    // the user clicks.
    if (KeysFollowThePointer()) QTest::qWait(1000);
    desktop.Click();
  }
  // The detail window on row 1, in front, given the keys by a click into it, as
  // the user gives them; a beat typed in it.
  QPointer<SegWindow> OpenByClickWithABeatTyped() {
    SegWindow::OpenOnRow(1, *window);
    QPointer<SegWindow> w = SegWindow::Existing();
    if (!w || !QTest::qWaitForWindowExposed(w, kXWait)) return nullptr;
    QLineEdit* beat = w->SpinBeat()->SpinText();
    Click(beat, beat->rect().center());
    // Where keys follow the pointer, the desktop names no window as the focus.
    if (KeysFollowThePointer())
      QTest::qWait(200);
    else if (!WaitFor([&] { return QApplication::activeWindow() == w; }))
      return nullptr;
    beat->setText("6.25");
    return w;
  }
  // Where keys follow the pointer, the user points into each dialog to answer it:
  // at where, given the dialog (its centre, unless told otherwise).
  std::function<QPoint(QWidget*)> where = [](QWidget* dialog) { return dialog->frameGeometry().center(); };
  bool Answer(const std::vector<DialogStep>& steps, const std::function<void()>& start) {
    if (!KeysFollowThePointer()) return AnswerDialogs(steps, start);
    return AnswerDialogs(steps, start, [this](QWidget* dialog) {
      if (desktop.KeysGoTo(Id(dialog))) return true;
      WarpTo(where(dialog));
      return false;
    });
  }

  std::unique_ptr<WindowManager> manager_;
};

}  // namespace

// A dialog leaves the keys with a window of the program that is still there, never
// with no window: a message at start-up, while no window of the program has the keys;
// and a save from the detail window, which closes (committing) as the save dialog
// opens, with the question to replace the file and "File Saved As" after it. The
// main window has the keys afterwards: Ctrl+Z reaches it.
TEST_P(OnADesktop, ADialogLeavesTheKeysWithAWindowOfTheProgram) {
  {
    SCOPED_TRACE("a message at start-up");
    desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    ASSERT_TRUE(Answer({{A<QMessageBox>(), [this] { desktop.Key(kReturn); }}},
                       [] { App::Instance()->OpenArgument(QByteArrayLiteral("/nonexistent/missing.osn")); }));
    if (!KeysFollowThePointer()) {
      EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == window; }));
      EXPECT_EQ(desktop.FocusNow(), Id(window));
    }
  }
  SCOPED_TRACE("a save from the detail window");
  const QPointer<SegWindow> w = OpenByClickWithABeatTyped();
  ASSERT_TRUE(w);
  ASSERT_TRUE(Answer({{A<QFileDialog>(), [this] { desktop.Key(kReturn); }},
                      {A<QMessageBox>(), [this] { desktop.Chord(kAlt, kKeyY); }},  // replace it: Yes
                      {A<QMessageBox>(), [this] { desktop.Key(kReturn); }}},       // File Saved As: OK
                     [this] { desktop.Chord(kControl, kKeyS); }));
  EXPECT_TRUE(w.isNull());
  QFile saved(dir.filePath("s.osn"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().mid(38, 2).toHex().toStdString(), "7102");  // 6.25, the beat of segment 1
  if (KeysFollowThePointer()) {
    // The keys follow the pointer into the main window, and a click there gives the
    // menu's shortcuts the window, as in other programs of such a desktop.
    WarpTo(InMain());
    QTest::qWait(1000);
    desktop.Click();
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == window; }));
  } else {
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == window; }));
    EXPECT_EQ(desktop.FocusNow(), Id(window));
  }
  desktop.Chord(kControl, kKeyZ);
  EXPECT_TRUE(WaitFor([this] { return BeatCell() == "5.00"; }));
}

// The colour picker of the detail window, cancelled with Escape, then answered with
// a colour and Return: the detail window stays open with the keys and with what was
// typed and picked, nothing committed; a key typed reaches it.
TEST_P(OnADesktop, ThePickerGivesTheKeysBackToTheDetailWindow) {
  const QPointer<SegWindow> w = OpenByClickWithABeatTyped();
  ASSERT_TRUE(w);
  KeyCounter keys(w);
  BevelButton* choose = w->ChooseColorButton();
  const std::string red = w->SpinRed()->SpinText()->text().toStdString();
  // The user answers the picker where it lies over the detail window.
  where = [&w](QWidget* picker) { return picker->frameGeometry().intersected(w->frameGeometry()).center(); };
  for (const bool picked : {false, true}) {
    SCOPED_TRACE(picked ? "a colour and Return" : "Escape");
    // Where keys follow the pointer, the user clicks into the window before choosing,
    // so that the picker opens over it.
    if (KeysFollowThePointer()) {
      QLineEdit* beat = w->SpinBeat()->SpinText();
      Click(beat, beat->rect().center());
      ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == w; }));
    }
    ASSERT_TRUE(Answer({{A<QColorDialog>(),
                         [&] {
                           if (!picked) return desktop.Key(kEscape);
                           qobject_cast<QColorDialog*>(QApplication::activeModalWidget())->setCurrentColor(Qt::red);
                           desktop.Key(kReturn);
                         }}},
                       [&] { Click(choose, choose->rect().center()); }));
    // The pointer is where the user clicked the button: in the detail window.
    ASSERT_FALSE(w.isNull());
    keys.presses = 0;
    if (KeysFollowThePointer()) QTest::qWait(1000);  // the desktop lets the focus follow the pointer
    desktop.Key(kControl);
    EXPECT_TRUE(WaitFor([&] { return keys.presses == 1; }));
    QTest::qWait(200);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->SpinBeat()->SpinText()->text().toStdString(), "6.25");
    EXPECT_EQ(w->SpinRed()->SpinText()->text().toStdString(), picked ? "100%" : red);
    EXPECT_EQ(BeatCell().toStdString(), "5.00");
    EXPECT_EQ(window->windowTitle().toStdString(), "Lumacraft - s.osn");
  }
}

// Another program's window takes the keys: the user points into it and clicks, and
// the desktop gives it the focus (or, where no window manager does, the program takes
// it itself, as a second instance of this one does on a click). The detail window
// closes, committing what was typed.
TEST_P(OnADesktop, AnotherProgramTakingTheKeysClosesItCommitting) {
  const QPointer<SegWindow> w = OpenByClickWithABeatTyped();
  ASSERT_TRUE(w);
  const xcb_window_t other = desktop.MapOtherWindow(1000, 850);
  int x = 0, y = 0;
  desktop.CentreOf(other, x, y);
  desktop.Warp(x, y);
  QTest::qWait(600);  // the user points, then clicks
  desktop.Click();
  if (GetParam() == Desktop::Bare || GetParam() == Desktop::TwmNoTitleFocus) desktop.OtherTakesTheFocus(other);
  EXPECT_TRUE(WaitFor([&] { return w.isNull(); }));
  EXPECT_EQ(BeatCell().toStdString(), "6.25");
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnADesktop,
                         ::testing::Values(Desktop::Bare, Desktop::Twm, Desktop::TwmNoTitleFocus, Desktop::OpenboxClick,
                                           Desktop::OpenboxPointer, Desktop::Xfwm4),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return NameOf(info.param); });
