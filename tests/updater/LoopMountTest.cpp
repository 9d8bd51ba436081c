// A real volume: an ext4 image labelled as a device in update mode, loop-mounted. Needs
// root (CI runs as root); skips itself where it cannot mount.
#include "updater/LinuxCopier.h"
#include "updater/LinuxEjector.h"
#include "updater/LinuxVolumes.h"
#include "updater/core/FindDevice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Flashwell;

namespace {
bool RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool IsMountPoint(const QString& path) { return QDir::cleanPath(QStorageInfo(path).rootPath()) == path; }

// An ext4 image of 16 MiB labelled label at path.
bool MakeImage(const QString& path, const QString& label) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.resize(16 << 20) && RunTool("mkfs.ext4", {"-q", "-F", "-L", label, path});
}

// Unmounts, last first, what is still mounted at the places it was given.
struct Unmount {
  QStringList paths;
  ~Unmount() {
    for (auto p = paths.crbegin(); p != paths.crend(); ++p)
      while (IsMountPoint(*p) && RunTool("umount", {*p})) {
      }
  }
};
}  // namespace

TEST(LoopMount, FindCopyAndEjectOnARealVolume) {
  QTemporaryDir tmp;
  const QString image = tmp.filePath("device.img");
  const QString mount = QDir::cleanPath(tmp.filePath("ZUVA Update"));
  const QString second = QDir::cleanPath(tmp.filePath("again"));
  QDir().mkpath(mount);
  QDir().mkpath(second);
  if (!MakeImage(image, "ZUVA Update")) GTEST_SKIP() << "mkfs.ext4 is not available";
  if (!RunTool("mount", {"-o", "loop", image, mount})) GTEST_SKIP() << "cannot mount a loop device here (needs root)";
  Unmount unmount{{mount, second}};

  QDir(mount).rmdir("lost+found");
  {
    QFile f(mount + "/firmware.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old firmware");
  }
  // The root and this test's own mounts only: another volume in update mode on the
  // machine is not this test's device.
  const QString own = QDir::cleanPath(tmp.path()) + "/";
  LinuxVolumes volumes([own] {
    QList<MountedVolume> mounts;
    for (const MountedVolume& m : SystemMounts())
      if (mounts.isEmpty() || m.Path.startsWith(own)) mounts << m;
    return mounts;
  });
  const DeviceSearch search = FindDevice(volumes);
  EXPECT_EQ(search.Volume, mount.toStdString());
  EXPECT_EQ(search.DeviceName, "Oriven");  // from the superblock where the desktop gives no label

  // Another file system mounted over it is told apart; the same one mounted at a second
  // place is not.
  const std::string identity = volumes.VolumeIdentity(mount.toStdString());
  ASSERT_FALSE(identity.empty());
  ASSERT_TRUE(MakeImage(tmp.filePath("other.img"), "ZUVA Update"));
  ASSERT_TRUE(RunTool("mount", {"-o", "loop", tmp.filePath("other.img"), mount}));
  EXPECT_NE(volumes.VolumeIdentity(mount.toStdString()), identity);
  ASSERT_TRUE(RunTool("umount", {mount}));
  EXPECT_EQ(volumes.VolumeIdentity(mount.toStdString()), identity);
  ASSERT_TRUE(RunTool("mount", {LinuxEjector::BlockDeviceOf(mount), second}));
  EXPECT_EQ(volumes.VolumeIdentity(second.toStdString()), identity);

  QByteArray firmware = "ORVN-FW-IMG: 2.12           ";
  firmware.append(QByteArray(200000, '\x5a'));
  {
    QFile f(tmp.filePath("OrivenFW2.12.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(firmware);
  }
  ASSERT_TRUE(volumes.RemoveTopLevelItem(mount.toStdString(), "firmware.bin"));
  const StepResult copy = LinuxCopier::CopyAndVerify(tmp.filePath("OrivenFW2.12.bin").toStdString(), mount.toStdString());
  EXPECT_TRUE(copy.ok()) << copy.Reason;
  QFile copied(mount + "/OrivenFW2.12.bin");
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), firmware);
  copied.close();

  // Ejected at one place, the device stays mounted at the other, where the wizard finds it.
  const StepResult eject = LinuxEjector().Eject(mount);
  EXPECT_TRUE(eject.ok()) << eject.Reason;
  EXPECT_FALSE(IsMountPoint(mount));
  EXPECT_EQ(volumes.VolumeIdentity(second.toStdString()), identity);
  const StepResult again = LinuxEjector().Eject(second);
  EXPECT_TRUE(again.ok()) << again.Reason;
  EXPECT_FALSE(IsMountPoint(second));
}
