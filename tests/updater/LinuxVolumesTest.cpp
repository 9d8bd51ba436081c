#include "updater/LinuxVolumes.h"
#include "platform/Superblock.h"
#include "updater/TestFiles.h"
#include "updater/core/FindDevice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

using namespace Flashwell;

namespace {
void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

TEST(LinuxVolumes, ListsAndRemovesOnlyTopLevelItems) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol");
  QDir().mkpath(vol + "/empty");
  QDir().mkpath(vol + "/full");
  Touch(vol + "/full/keep");
  Touch(vol + "/file");
  Touch(vol + "/.hidden");
  QDir().mkpath(tmp.filePath("elsewhere"));
  Touch(tmp.filePath("elsewhere/target"));
  ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere"), vol + "/dirlink"));
  QList<MountedVolume> mounts{{"/", "", "", "ext4"}, {vol, "ZVR Update", "/dev/sdz1", "vfat"}};
  QString uuid = "1A2B-3C4D";  // of the file system on whichever device; empty: cannot be told
  LinuxVolumes volumes([&] { return mounts; },
                       [&](const MountedVolume& m) { return uuid.isEmpty() ? uuid : m.FileSystemType + " " + uuid; });
  const std::string v = vol.toStdString();

  std::vector<std::string> names = volumes.TopLevelNames(v);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "dirlink", "empty", "file", "full"}));

  for (const char* folder : {"empty", "full", "dirlink"}) EXPECT_TRUE(volumes.IsFolder(v, folder)) << folder;
  for (const char* other : {"file", ".hidden", "missing"}) EXPECT_FALSE(volumes.IsFolder(v, other)) << other;

  const struct {
    const char* name;
    bool removed;
    const char* why;  // when it stays
  } cases[] = {{"file", true, ""},     {".hidden", true, ""},          {"empty", true, ""},
               {"dirlink", true, ""},  {"full", false, "full: Directory not empty"},
               {"../vol/full/keep", false, ""}, {"..", false, ""},     {"missing", true, ""}};
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(volumes.RemoveTopLevelItem(v, c.name, &why), c.removed) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
  EXPECT_TRUE(QFile::exists(vol + "/full/keep"));
  EXPECT_TRUE(QFile::exists(tmp.filePath("elsewhere/target")));  // the link went, not what it points to

  EXPECT_TRUE(volumes.IgnoresCase(v));
  EXPECT_FALSE(volumes.IgnoresCase("/"));
  struct stat status {};
  ASSERT_EQ(::stat(vol.toLocal8Bit().constData(), &status), 0);
  const std::string number = std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
  EXPECT_EQ(volumes.VolumeIdentity(v), number + " /dev/sdz1 vfat 1A2B-3C4D");
  EXPECT_EQ(volumes.VolumeIdentity(tmp.filePath("other").toStdString()), "");  // not a mounted volume
  mounts << MountedVolume{vol, "ZVR Update", "/dev/sdy1", "vfat"};  // another one mounted over it
  EXPECT_EQ(volumes.VolumeIdentity(v), number + " /dev/sdy1 vfat 1A2B-3C4D");
  mounts.removeLast();
  uuid = "5E6F-7A8B";  // another file system on the same device node
  EXPECT_EQ(volumes.VolumeIdentity(v), number + " /dev/sdz1 vfat 5E6F-7A8B");
  uuid.clear();
  EXPECT_EQ(volumes.VolumeIdentity(v), "");
  mounts.back().Device.clear();  // no block device: the device number alone
  EXPECT_EQ(volumes.VolumeIdentity(v), number);
  mounts.back() = {vol, "ZVR Update", "/dev/sdz1", "vfat"};
  EXPECT_EQ(volumes.VolumeLabel(v), "ZVR Update");
  EXPECT_THROW(volumes.TopLevelNames(tmp.filePath("missing").toStdString()), IOError);
  EXPECT_THROW(volumes.RemoveTopLevelItem(tmp.filePath("missing").toStdString(), "x"), IOError);
  EXPECT_TRUE(volumes.FileExists(tmp.filePath("elsewhere/target").toStdString()));
  EXPECT_FALSE(volumes.FileExists(tmp.filePath("elsewhere").toStdString()));
}

// The folders a system keeps at a volume's root for itself (Windows' "System Volume
// Information", a Linux desktop's trash, "lost+found") are no items of the volume: a volume
// that holds them beside the old firmware, or beside nothing, is the device, and they stay.
// Only real folders of exactly those names are left out; every other item counts.
// The file systems that ignore letter case and those that take only the names Windows allows
// (exFAT and NTFS through FUSE show as fuseblk).
TEST(LinuxVolumes, CaseAndNamesByFileSystem) {
  const struct {
    const char* type;
    bool ignoresCase, windowsNames;
  } cases[] = {{"vfat", true, true},  {"exfat", true, true},   {"fuseblk", true, true}, {"ntfs3", true, true},
               {"hfsplus", true, false}, {"ext4", false, false}, {"fuse.sshfs", false, false}};
  for (const auto& c : cases) {
    const QList<MountedVolume> mounts{{"/", "", "/dev/sda1", "ext4"}, {"/media/d", "", "/dev/sdz1", c.type}};
    LinuxVolumes volumes([&] { return mounts; }, [](const MountedVolume& m) { return m.FileSystemType; });
    EXPECT_EQ(volumes.IgnoresCase("/media/d"), c.ignoresCase) << c.type;
    EXPECT_EQ(volumes.TakesOnlyWindowsNames("/media/d"), c.windowsNames) << c.type;
    EXPECT_FALSE(volumes.TakesOnlyWindowsNames("/media/elsewhere")) << c.type;
  }
}

TEST(LinuxVolumes, TheSystemsOwnFoldersAreNoItemsOfTheVolume) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol");
  for (const char* folder : {"System Volume Information", ".Trash-1000/files", ".Trash-1000/info", "lost+found"})
    QDir().mkpath(vol + "/" + folder);
  WriteFile(vol + "/System Volume Information/IndexerVolumeGuid", "{5c2a1f7e-0d4b-4c3a-9f1e-2b6d8a7c3e10}");
  WriteFile(vol + "/.Trash-1000/files/photo.jpg", "a photo the user threw away");
  Touch(vol + "/firmware.bin");
  QList<MountedVolume> mounts{{"/", "", "", "ext4"}, {vol, "ZUVA Update", "", "vfat"}};
  LinuxVolumes volumes([&] { return mounts; });
  const std::string v = vol.toStdString();
  EXPECT_EQ(volumes.TopLevelNames(v), std::vector<std::string>{"firmware.bin"});
  EXPECT_EQ(FindDevice(volumes).Volume, v);
  ASSERT_TRUE(volumes.RemoveTopLevelItem(v, "firmware.bin"));
  EXPECT_EQ(FindDevice(volumes).Volume, v);  // emptied by an interrupted update
  EXPECT_EQ(ReadFile(vol + "/.Trash-1000/files/photo.jpg"), "a photo the user threw away");

  QDir().mkpath(tmp.filePath("elsewhere"));
  const struct {
    const char* name;
    char kind;  // 'f' file, 'd' folder, 'l' link to a folder
  } counted[] = {
      {"System Volume Information", 'f'}, {"System Volume Information", 'l'}, {"system volume information", 'd'},
      {".Trash-1000", 'l'}, {".Trash-", 'd'}, {".Trash-1000x", 'd'}, {".Trash", 'd'}, {"lost+found", 'f'},
  };
  const QString other = tmp.filePath("other");
  mounts << MountedVolume{other, "ZVR Update", "", "vfat"};
  for (const auto& c : counted) {
    QDir(other).removeRecursively();
    QDir().mkpath(other);
    const QString path = other + "/" + c.name;
    if (c.kind == 'f') Touch(path);
    if (c.kind == 'd') QDir().mkpath(path);
    if (c.kind == 'l') {
      ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere"), path));
    }
    EXPECT_EQ(volumes.TopLevelNames(other.toStdString()), std::vector<std::string>{c.name}) << c.name << " " << c.kind;
  }
}

TEST(LinuxVolumes, FindsTheDeviceAmongFolders) {
  QTemporaryDir tmp;
  for (const char* name : {"a", "b", "c"}) QDir().mkpath(tmp.filePath(name));
  Touch(tmp.filePath("b/firmware.bin"));
  Touch(tmp.filePath("c/firmware.bin"));
  LinuxVolumes volumes([&] {
    return QList<MountedVolume>{{"/", "", "", "ext4"},
                                {tmp.filePath("gone"), "ZVR Update", "", "vfat"},  // unreadable: skipped
                                {tmp.filePath("a"), "USB STICK", "", "vfat"},  // empty, not the device's label
                                {tmp.filePath("b"), "ZVR-Update", "", "vfat"},
                                {tmp.filePath("c"), "ZUVA Update", "", "vfat"}};
  });
  const DeviceSearch s = FindDevice(volumes);
  EXPECT_EQ(s.Volume, tmp.filePath("b").toStdString());
  EXPECT_EQ(s.DeviceName, "Selvra-SD");
}

TEST(LinuxVolumes, SystemMountsStartWithTheRoot) {
  const QList<MountedVolume> mounts = SystemMounts();
  ASSERT_FALSE(mounts.isEmpty());
  EXPECT_EQ(mounts.front().Path, "/");
  for (const MountedVolume& m : mounts) {
    EXPECT_FALSE(m.Path.startsWith("/proc")) << m.Path.toStdString();
    EXPECT_NE(m.FileSystemType, "tmpfs") << m.Path.toStdString();
  }
  EXPECT_EQ(SuperblockLabel("/not/a/device"), "");
  EXPECT_EQ(SuperblockLabel("/dev/does-not-exist"), "");
  EXPECT_EQ(MountedFileSystem({"/media/x", "ZVR Update", "/dev/does-not-exist", "vfat"}), "");
}

// The superblock of an ext4 image made here: its type, UUID and label, as the device's
// would be read.
TEST(LinuxVolumes, ReadsTheSuperblock) {
  QTemporaryDir tmp;
  const QString image = tmp.filePath("ext4.img");
  const QString uuid = "0b7c9f1e-2d34-4a5b-8c6d-7e8f9a0b1c2d";
  {
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(4 << 20));
  }
  QProcess mkfs;
  mkfs.start("mkfs.ext4", {"-q", "-F", "-L", "ZVR Update", "-U", uuid, image});
  if (!mkfs.waitForFinished(60000) || mkfs.exitCode() != 0) GTEST_SKIP() << "mkfs.ext4 is not available";
  const Platform::Superblock s = Platform::ReadSuperblock(image);
  EXPECT_TRUE(s.Read);
  EXPECT_EQ(s.Type, "ext4");
  EXPECT_EQ(s.Uuid, uuid);
  EXPECT_EQ(s.Label, "ZVR Update");
  EXPECT_FALSE(Platform::ReadSuperblock(tmp.filePath("missing.img")).Read);
}

TEST(LinuxVolumes, FreeSpaceAndItemSizes) {
  QTemporaryDir tmp;
  {
    QFile f(tmp.filePath("image.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
  }
  QDir().mkpath(tmp.filePath("folder"));
  ASSERT_TRUE(QFile::link(tmp.filePath("image.bin"), tmp.filePath("link.bin")));
  LinuxVolumes volumes([] { return QList<MountedVolume>{}; });
  const std::string v = tmp.path().toStdString();
  EXPECT_EQ(volumes.ItemSize(v, "image.bin"), 1234u);
  for (const char* none : {"folder", "link.bin", "missing"}) EXPECT_EQ(volumes.ItemSize(v, none), 0u) << none;
  struct statvfs stats {};
  ASSERT_EQ(::statvfs(v.c_str(), &stats), 0);
  const VolumeFiles::Space space = volumes.FreeSpace(v);
  EXPECT_EQ(space.Unit, stats.f_frsize);
  EXPECT_GT(space.Available, 0u);
  EXPECT_EQ(space.Available % space.Unit, 0u);
  EXPECT_THROW(volumes.FreeSpace(tmp.filePath("missing").toStdString()), IOError);
}

// The file system that holds a file, found through its real path and the mount list: a
// file reached through a link, or through a second mount of the same file system, lies on
// the volume; one elsewhere does not.
TEST(LinuxVolumes, IdentityOfAFileIsThatOfTheVolumeThatHoldsIt) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol"), again = tmp.filePath("again");
  QDir().mkpath(vol + "/sub");
  QDir().mkpath(again);
  Touch(vol + "/sub/firmware.bin");
  Touch(tmp.filePath("elsewhere.bin"));
  ASSERT_TRUE(QFile::link(vol + "/sub/firmware.bin", tmp.filePath("link.bin")));
  ASSERT_TRUE(QFile::link(vol + "/sub", again + "/sub"));  // stands in for a second mount
  LinuxVolumes volumes(
      [&] { return QList<MountedVolume>{{"/", "", "/dev/sda1", "ext4"}, {vol, "ZVR Update", "/dev/sdz1", "vfat"}}; },
      [](const MountedVolume& m) { return m.FileSystemType + " 1A2B-3C4D"; });
  const std::string identity = volumes.VolumeIdentity(vol.toStdString());
  ASSERT_FALSE(identity.empty());
  for (const QString& path : {vol + "/sub/firmware.bin", tmp.filePath("link.bin"), again + "/sub/firmware.bin",
                              vol + "/../vol/sub/firmware.bin"})
    EXPECT_EQ(volumes.IdentityOfFile(path.toStdString()), identity) << path.toStdString();
  EXPECT_NE(volumes.IdentityOfFile(tmp.filePath("elsewhere.bin").toStdString()), identity);
  EXPECT_THROW(volumes.IdentityOfFile(tmp.filePath("missing.bin").toStdString()), IOError);
}

// A mount of the device's file system that shows another file system at its place is
// covered: by a later mount at the same place or at a folder above it. The table is read
// in the kernel's form, escapes included.
TEST(LinuxVolumes, CoveredMountsFromTheMountTable) {
  QTemporaryDir tmp;
  const QString place = tmp.filePath("ZUVA Update"), deep = tmp.filePath("up/dev");
  QDir().mkpath(place);
  QDir().mkpath(deep);
  struct stat status {};
  ASSERT_EQ(::stat(tmp.path().toLocal8Bit().constData(), &status), 0);
  const QByteArray here = QByteArray::number(major(status.st_dev)) + ":" + QByteArray::number(minor(status.st_dev));
  const QByteArray escaped = QString(place).replace(" ", "\\040").toUtf8();
  QByteArray table;
  LinuxVolumes volumes([] { return QList<MountedVolume>{}; },
                       [](const MountedVolume& m) { return m.Device == "/dev/sdz1" ? "exfat 1A2B-3C4D" : "ext4 X"; },
                       [&] { return table; });
  const std::string device = "7:99 /dev/sdz1 exfat 1A2B-3C4D";
  const QByteArray root = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";

  table = root + "40 22 7:99 / " + escaped + " rw shared:7 - exfat /dev/sdz1 rw\n" +  //
          "41 40 0:77 / " + escaped + " rw - tmpfs tmpfs rw\n";
  EXPECT_EQ(volumes.CoveredMountOf(device).Path, place.toStdString());
  EXPECT_EQ(volumes.CoveredMountOf(device).Cover, place.toStdString());
  EXPECT_EQ(volumes.CoveredMountOf("7:98 /dev/sdz1 exfat 1A2B-3C4D").Path, "");  // another file system

  table = root + "40 22 7:99 / " + deep.toUtf8() + " rw - exfat /dev/sdz1 rw\n" +  //
          "41 22 8:33 / " + tmp.filePath("up").toUtf8() + " rw - ext4 /dev/sdc1 rw\n";
  EXPECT_EQ(volumes.CoveredMountOf(device).Path, deep.toStdString());
  EXPECT_EQ(volumes.CoveredMountOf(device).Cover, tmp.filePath("up").toStdString());

  // Reachable at its place (the place shows its device number), or nothing mounted later:
  // not covered.
  table = root + "40 22 " + here + " / " + escaped + " rw - tmpfs tmpfs rw\n" +  //
          "41 22 0:77 / " + tmp.filePath("other").toUtf8() + " rw - tmpfs tmpfs rw\n";
  EXPECT_EQ(volumes.CoveredMountOf(here.toStdString() + " tmpfs").Path, "");
  table = root + "40 22 7:99 / " + escaped + " rw - exfat /dev/sdz1 rw\n";
  EXPECT_EQ(volumes.CoveredMountOf(device).Path, "");
  EXPECT_EQ(volumes.CoveredMountOf("").Path, "");
}
