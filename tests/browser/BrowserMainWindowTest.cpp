#include "browser/BrowserFixture.h"

#include <QAction>

// The road from the main window: Tools > "Oriven/Selvra Browser..." opens the
// browser on the device volume, and a double-click on a session opens it.
TEST_F(BrowserTest, ToolsMenuOpensTheBrowserAndASessionOpensInTheMainWindow) {
  vol.Write("a.osn", VolumeFolder::Session(754));
  vol.MakeFolder("tracks");
  MainWindow& main = MainWindow::Instance();
  QAction* item = MainWindow::MenuItem("ToolsBrowser");
  main.EnableItems();
  EXPECT_FALSE(item->isEnabled());

  AddVolume(vol);
  main.EnableItems();
  ASSERT_TRUE(item->isEnabled());
  EXPECT_EQ(item->text(), "Oriven/Selvra Browser...");
  item->trigger();
  ASSERT_TRUE(BrowserWindow::Exists());
  BrowserWindow& w = BrowserWindow::Instance();
  EXPECT_TRUE(w.isVisible());
  WaitForListing(w);
  QTreeWidgetItem* session = Child(Root(w), "a.osn");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->text(1), "00:12:34");

  // The menu item again brings the same window, unchanged.
  item->trigger();
  EXPECT_EQ(&BrowserWindow::Instance(), &w);
  EXPECT_EQ(w.OrivenPU()->count(), 1);

  const QPoint at = w.BLB()->visualItemRect(session).center();
  QTest::mouseClick(w.BLB()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(w.BLB()->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(QTest::qWaitFor([] { return Globals::CurSession != nullptr; }, 1000));
  EXPECT_EQ(Globals::CurSession->FilePath, vol.Path("a.osn"));
  EXPECT_EQ(main.windowTitle(), "Lumacraft - a.osn");
  EXPECT_TRUE(BrowserWindow::Exists());
  EXPECT_TRUE(launcher.started.empty());
}
