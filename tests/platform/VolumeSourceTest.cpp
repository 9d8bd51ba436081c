/*
 * Checks the platform's volume helpers: which file-system type and mount point pairs count as
 * pseudo, the name taken from a mount point, and the mounted-volume list of the machine running
 * the test.
 */
#include "platform/VolumeSource.h"

#include <gtest/gtest.h>

namespace {

TEST(VolumeSource, PseudoFileSystemsAreNoVolumes) {
  struct Case {
    const char* Type;
    const char* MountPoint;
    bool Pseudo;
  };
  // A vfat mount under /dev counts as pseudo while one at /devices does not, so the mount point is
  // judged by whole path component rather than by bare string prefix.
  const Case cases[] = {
      {"vfat", "/media/u/ORIVEN", false}, {"exfat", "/run/media/u/ORIVEN", false},
      {"ext4", "/boot", false},           {"nfs", "/mnt/share", false},
      {"tmpfs", "/run/user/1000", true},  {"proc", "/proc", true},
      {"cgroup2", "/sys/fs/cgroup", true}, {"overlay", "/", true},
      {"squashfs", "/snap/core/1", true}, {"fuse.portal", "/proc/x", true},
      {"vfat", "/dev/odd", true},         {"vfat", "/devices", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Platform::IsPseudoFileSystem(c.Type, c.MountPoint), c.Pseudo) << c.Type << " " << c.MountPoint;
}

TEST(VolumeSource, NameIsTheLastComponentOfTheMountPoint) {
  EXPECT_EQ(Platform::VolumeName("/media/u/ORIVEN"), "ORIVEN");
  // A trailing slash is dropped before the last component is taken, while the root keeps "/" as
  // its name.
  EXPECT_EQ(Platform::VolumeName("/media/u/MY STICK/"), "MY STICK");
  EXPECT_EQ(Platform::VolumeName("/"), "/");
}

TEST(VolumeSource, SystemListStartsWithTheRootAndHasNoKernelViews) {
  const QList<Platform::Volume> volumes = Platform::SystemVolumeSource()->MountedVolumes();
  ASSERT_FALSE(volumes.isEmpty());
  // The root must come first; the rest of the list depends on what the machine has mounted.
  EXPECT_EQ(volumes[0].MountPoint, "/");
  for (const Platform::Volume& v : volumes) {
    EXPECT_FALSE(v.MountPoint.startsWith("/proc")) << v.MountPoint.toStdString();
    EXPECT_FALSE(v.MountPoint.startsWith("/sys")) << v.MountPoint.toStdString();
  }
}

}  // namespace
