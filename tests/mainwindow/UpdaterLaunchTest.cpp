// Tools > Update Firmware with the Flashwell that the build puts into the resources.
#include "mainwindow/MainWindow.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeLauncher.h"
#include "platform/Resources.h"

#include <QAction>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(UpdaterLaunch, UpdateFirmwareStartsTheBuiltFlashwell) {
  FakeDialogs dialogs;
  FakeLauncher launcher;
  // The resource folder is pointed at the build output, so the launch path should resolve to the
  // built updater.
  Platform::SetResourceFolder(LUMA_BUILD_RESOURCE_DIR);
  MainWindow& window = MainWindow::Instance();
  window.EnableItems();
  QAction* item = MainWindow::MenuItem("ToolsUpdate");
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  const QString program = QString(LUMA_BUILD_RESOURCE_DIR) + "/FWUpdaterFolder/Linux 64 bit/Flashwell";
  // Exactly one process must have started, with no arguments and no message shown.
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].program, program);
  EXPECT_TRUE(launcher.started[0].arguments.isEmpty());
  EXPECT_TRUE(QFileInfo(program).isExecutable());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  // The normal resource folder is restored and the singleton window is deleted so that later tests
  // start clean.
  Platform::SetResourceFolder(LUMA_RESOURCE_DIR);
  delete &window;
}
