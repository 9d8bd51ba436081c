/*
 * Tests the device watch against fake volume and disk-info sources: a pass reads the mounted
 * volumes, asks for the disk facts of each volume it has not seen since that volume appeared,
 * skipping the root, and keeps those that answer like the device. The list in Globals::OrivenVols
 * is written only when a pass ends, on the main thread, with OrivenVolsChanged when the list
 * changes and PassFinished after each pass. The fake disk info can be held mid-question, which
 * lets tests tick, or destroy the watch, while a pass is still running.
 */
#include "mainwindow/DeviceWatch.h"

#include "platform/FakeDevices.h"
#include "platform/LogCapture.h"
#include "session/Globals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// One application object serves the whole test process, made on first use; argc and argv are
// static because Qt needs them to stay valid for as long as the application exists.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "devicewatch_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

QStringList MountPoints(const std::vector<Platform::Volume>& volumes) {
  QStringList points;
  for (const auto& v : volumes) points << v.MountPoint;
  return points;
}

// The root volume, which Mount always lists first and which a pass never asks about.
const QString kRoot = "/";
const QString kStick = "/media/u/ORIVEN";
const QString kDisk = "/media/u/BACKUP";
const QString kStick2 = "/media/u/SELVRA";

class DeviceWatchTest : public testing::Test {
 protected:
  // The global list outlives each test, so it is emptied here; both sticks answer like the device,
  // while the backup disk answers as fixed media and is never listed.
  void SetUp() override {
    App();
    Globals::OrivenVols.clear();
    disks->Answer(kStick, kDeviceFacts);
    disks->Answer(kStick2, kDeviceFacts);
    disks->Answer(kDisk, "Protocol: USB\nDevice Location: External\nRemovable Media: Fixed\n");
    QObject::connect(&watch, &DeviceWatch::OrivenVolsChanged, [this] { ++changes; });
  }
  void TearDown() override { Globals::OrivenVols.clear(); }

  // Replaces the whole mounted set, root first, then the points in the order given, which is also
  // the order in which they are asked about.
  void Mount(const QStringList& points) {
    QList<Platform::Volume> list{MakeVolume(kRoot)};
    for (const QString& p : points) list << MakeVolume(p);
    volumes->Set(list);
  }
  // Runs one pass and waits until the main thread has applied it.
  void Pass() {
    // The ten-second timer ends the wait if PassFinished never comes, so a stuck pass fails the
    // assertion instead of hanging the run.
    QEventLoop loop;
    QObject::connect(&watch, &DeviceWatch::PassFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    watch.CheckForOrivenTimer_Action();
    loop.exec();
    ASSERT_FALSE(watch.PassActive());
  }

  LogCapture quiet;  // keeps the watch's lines off stderr
  std::shared_ptr<FakeVolumeSource> volumes = std::make_shared<FakeVolumeSource>();
  std::shared_ptr<FakeDiskInfo> disks = std::make_shared<FakeDiskInfo>();
  // Declared after the fakes, so it is built after them and destroyed before them.
  DeviceWatch watch{volumes, disks};
  int changes = 0;
};

// Seventeen lines: five for the disk, and six for each stick, the sixth announcing the find.
TEST_F(DeviceWatchTest, FirstPassTestsEveryVolumeButTheRootAndListsTheDevices) {
  Mount({kDisk, kStick, kStick2});
  LogCapture log;
  Pass();
  EXPECT_EQ(disks->Asked(), (QStringList{kDisk, kStick, kStick2}));
  EXPECT_EQ(MountPoints(Globals::OrivenVols), (QStringList{kStick, kStick2}));
  EXPECT_EQ(changes, 1);
  const QStringList lines = log.Lines();
  EXPECT_EQ(lines.mid(0, 5), (QStringList{"\nChecking BACKUP", "Checking Volume #1: /media/u/BACKUP", "0: Protocol:'USB'",
                                          "1: Device Location:'External'", "2: Removable Media:'Fixed'"}));
  EXPECT_EQ(lines.mid(5, 6), (QStringList{"\nChecking ORIVEN", "Checking Volume #2: /media/u/ORIVEN", "0: Protocol:'USB'",
                                          "1: Device Location:'External'", "2: Removable Media:'Removable'",
                                          "\nOriven Found at: ORIVEN\n"}));
  EXPECT_EQ(lines.size(), 17);
}

// Passes over the same volumes ask nothing new, and the list is unchanged, so only the first pass
// counts as a change.
TEST_F(DeviceWatchTest, EachVolumeIsTestedOncePerAppearance) {
  Mount({kDisk, kStick});
  Pass();
  Pass();
  Pass();
  EXPECT_EQ(disks->Asked(), (QStringList{kDisk, kStick}));
  EXPECT_EQ(changes, 1);

  Mount({kStick});  // the non-device goes away for one pass and comes back
  Pass();
  Mount({kStick, kDisk});
  Pass();
  // The disk was forgotten while it was gone, so its return is asked about again.
  EXPECT_EQ(disks->Asked(), (QStringList{kDisk, kStick, kDisk}));
  EXPECT_EQ(MountPoints(Globals::OrivenVols), QStringList{kStick});
  EXPECT_EQ(changes, 1);
}

TEST_F(DeviceWatchTest, PluggedDevicesAreAddedAndUnpluggedOnesRemoved) {
  Mount({kDisk});
  Pass();
  EXPECT_TRUE(Globals::OrivenVols.empty());
  EXPECT_FALSE(DeviceWatch::ToolsBrowserItem().Enabled);
  EXPECT_EQ(DeviceWatch::ToolsBrowserItem().Caption, "No Oriven or Selvra Found");

  Mount({kDisk, kStick, kStick2});
  Pass();
  EXPECT_EQ(MountPoints(Globals::OrivenVols), (QStringList{kStick, kStick2}));
  EXPECT_TRUE(DeviceWatch::ToolsBrowserItem().Enabled);
  EXPECT_EQ(DeviceWatch::ToolsBrowserItem().Caption, "Oriven/Selvra Browser...");
  // Both sticks found in one pass count as a single change.
  EXPECT_EQ(changes, 1);

  Mount({kDisk});  // both devices, adjacent in the list, unplugged at once
  Pass();
  EXPECT_TRUE(Globals::OrivenVols.empty());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(DeviceWatch::ToolsBrowserItem().Caption, "No Oriven or Selvra Found");

  // Clearing what was asked leaves only the questions of the next pass to check.
  disks->ClearAsked();
  Mount({kDisk, kStick});  // plugged in again: tested and listed anew
  Pass();
  EXPECT_EQ(disks->Asked(), QStringList{kStick});
  EXPECT_EQ(MountPoints(Globals::OrivenVols), QStringList{kStick});
  EXPECT_EQ(changes, 3);
}

// Both mounts share the name ORIVEN, so a list matched by name alone would keep or drop the wrong
// one.
TEST_F(DeviceWatchTest, DevicesWithTheSameNameAreToldApartByMountPoint) {
  const QString other = "/media/v/ORIVEN";
  disks->Answer(other, kDeviceFacts);
  Mount({kStick, other});
  Pass();
  EXPECT_EQ(disks->Asked(), (QStringList{kStick, other}));
  EXPECT_EQ(MountPoints(Globals::OrivenVols), (QStringList{kStick, other}));

  Mount({other});
  Pass();
  EXPECT_EQ(MountPoints(Globals::OrivenVols), QStringList{other});
}

// Hold stops the fake disk info mid-answer, and WaitForQuestion returns once the pass is waiting
// in that question, so the ticks below come while it is still active.
TEST_F(DeviceWatchTest, ATickDuringAPassStartsNoSecondPass) {
  Mount({kStick});
  disks->Hold();
  watch.CheckForOrivenTimer_Action();
  disks->WaitForQuestion();
  EXPECT_TRUE(watch.PassActive());
  for (int i = 0; i < 3; ++i) watch.CheckForOrivenTimer_Action();
  QCoreApplication::processEvents();
  EXPECT_EQ(disks->Asked(), QStringList{kStick});
  EXPECT_TRUE(Globals::OrivenVols.empty());  // nothing is written before the pass ends

  // Released, the pass finishes its single question and writes the list.
  QEventLoop loop;
  QObject::connect(&watch, &DeviceWatch::PassFinished, &loop, &QEventLoop::quit);
  disks->Release();
  loop.exec();
  EXPECT_EQ(disks->Asked(), QStringList{kStick});
  EXPECT_EQ(MountPoints(Globals::OrivenVols), QStringList{kStick});
}

// The stick is mounted after the third pass, so the pass that lists it is the fourth or later, and
// the disk is asked about only once across all of them.
TEST_F(DeviceWatchTest, TheTimerKeepsPassesComing) {
  Mount({kDisk});
  int passes = 0;
  QEventLoop loop;
  QObject::connect(&watch, &DeviceWatch::PassFinished, &loop, [&] {
    if (++passes == 3) {
      Mount({kDisk, kStick});
    }
    if (!Globals::OrivenVols.empty()) loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  watch.Start();
  loop.exec();
  watch.Stop();
  EXPECT_GE(passes, 4);
  EXPECT_EQ(MountPoints(Globals::OrivenVols), QStringList{kStick});
  EXPECT_EQ(disks->Asked(), (QStringList{kDisk, kStick}));
}

// The watch is destroyed while its pass is held; the destructor has to wait, and the other thread
// releases the question after 50 ms.
TEST(DeviceWatch, DestroyedDuringAPassWaitsForItAndDropsItsResult) {
  App();
  Globals::OrivenVols.clear();
  LogCapture quiet;
  auto volumes = std::make_shared<FakeVolumeSource>();
  auto disks = std::make_shared<FakeDiskInfo>();
  volumes->Set({MakeVolume(kRoot), MakeVolume(kStick)});
  disks->Answer(kStick, kDeviceFacts);
  disks->Hold();
  std::thread releaser;
  {
    DeviceWatch watch(volumes, disks);
    watch.CheckForOrivenTimer_Action();
    disks->WaitForQuestion();
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      disks->Release();
    });
  }
  releaser.join();
  // Delivers anything the ended pass may have queued; the list stays empty.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Globals::OrivenVols.empty());
}

}  // namespace
