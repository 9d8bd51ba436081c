// Flashwell's wizard on a real X server, which the test starts (Xvfb on a free
// display), bare and under window managers the test starts; a desktop whose window
// manager is not installed or does not come up is skipped, saying why. The user
// clicks and types through the server's test extension, and the message boxes are
// the real ones.
#include "platform/AnswerDialogs.h"
#include "platform/Dialogs.h"
#include "platform/KeyCounter.h"
#include "platform/WindowManager.h"
#include "platform/XDesktop.h"
#include "platform/XServer.h"
#include "platform/XWaits.h"
#include "updater/App.h"
#include "updater/FileTypes1.h"
#include "updater/LinuxVolumes.h"
#include "updater/Window1.h"

#include <QMessageBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Flashwell;

namespace {
QString& displayName() {
  static QString name;
  return name;
}

constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kControl = 0xffe3;

class WizardOnADesktop : public ::testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    if (displayName().isEmpty()) GTEST_SKIP() << "no Xvfb to start: the wizard was not tried on a real X server";
    ASSERT_TRUE(desktop.Connected());
    if (!desktop.CanPressKeys()) GTEST_SKIP() << "the X server has no test extension to press keys with";
    // The pointer away from where the windows come, before any comes.
    desktop.Warp(1278, 1022);
    desktop.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    manager_ = std::make_unique<WindowManager>(GetParam(), displayName(), folder_.path());
    if (!manager_->WhyNot().isEmpty()) GTEST_SKIP() << manager_->WhyNot().toStdString();
    // No device is plugged in; the message boxes are the real ones, over the wizard.
    Window1Parts parts;
    parts.Volumes = &volumes_;
    parts.Quit = [](int) {};
    wizard = std::make_unique<Window1>(parts);
    Platform::SetDialogParent(wizard.get());
    wizard->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get(), kXWait));
  }
  void TearDown() override {
    wizard.reset();
    manager_.reset();
  }
  xcb_window_t WizardId() const { return static_cast<xcb_window_t>(wizard->winId()); }

  XDesktop desktop{displayName()};
  std::unique_ptr<Window1> wizard;

 private:
  QTemporaryDir folder_;  // what the window manager keeps
  std::unique_ptr<WindowManager> manager_;
  LinuxVolumes volumes_{[] { return QList<MountedVolume>(); },
                        [](const MountedVolume& m) { return m.FileSystemType; }};
};
}  // namespace

// The user clicks into the wizard and presses Return: Next> finds no device and says
// so in a message box, which the user closes with Return. The wizard has the keys
// again: the desktop's focus is its window, and a key typed reaches it. On a bare X
// server, where a click gives no window the keys, the desktop gives them to the
// wizard, and the pointer is away from it as the message closes: only the program
// gives the keys back there. Under a window manager it gives them back as well: by
// setting the focus itself where the manager follows no desktop conventions (twm),
// by asking the manager where it does (openbox).
TEST_P(WizardOnADesktop, AMessageGivesTheKeysBackToTheWizard) {
  const bool bare = GetParam() == Desktop::Bare;
  // A corner of the wizard that the message, shown over its middle, leaves free.
  const QPoint corner = wizard->mapToGlobal(QPoint(10, 10));
  desktop.Warp(corner.x(), corner.y());
  desktop.Click();
  if (bare) desktop.Focus(WizardId());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == wizard.get(); }, kXWait));
  if (bare) desktop.Warp(1278, 1022);

  ASSERT_TRUE(AnswerDialogs({{A<QMessageBox>(), [&] { desktop.Key(kReturn); }}}, [&] { desktop.Key(kReturn); }));
  EXPECT_EQ(wizard->PagePanel1()->currentIndex(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.FocusNow() == WizardId(); }, kXWait)) << desktop.FocusNow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == wizard.get(); }, kXWait));
  KeyCounter keys(wizard.get());
  desktop.Key(kControl);
  EXPECT_TRUE(QTest::qWaitFor([&] { return keys.presses == 1; }, kXWait));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WizardOnADesktop, ::testing::Values(Desktop::Bare, Desktop::Twm, Desktop::OpenboxClick),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return NameOf(info.param); });

// Starts Xvfb on a free display when there is one to start, and runs the tests on it
// with Flashwell's application object; without it the tests say they were skipped.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const XServer server;
  displayName() = server.Display();
  FileTypes1::_Initialize();
  App app(argc, argv);
  app.Event_Open();
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
