#pragma once

#include "updater/core/Volumes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <sys/stat.h>

namespace Flashwell {

// A mounted volume as the mount list gives it.
struct MountedVolume {
  QString Path;            // mount point
  QString Label;           // the label the desktop reports; may be empty
  QString Device;          // block device ("/dev/sdb1"), whose superblock holds the label
  QString FileSystemType;  // "ext4", "vfat", ...
};

using MountList = std::function<QList<MountedVolume>()>;

// Which file system a mounted volume holds: its type and UUID (a FAT or exFAT volume's
// serial number) as one text; empty when that cannot be told.
using FileSystemOf = std::function<QString(const MountedVolume&)>;

// The mounted volumes from QStorageInfo: the root file system first (volume 0), then the
// others in the system's order, without pseudo and network file systems.
QList<MountedVolume> SystemMounts();

// The kernel's table of every mount, covered ones included, in the form of
// /proc/self/mountinfo.
using MountTable = std::function<QByteArray()>;
QByteArray SystemMountTable();

// The label stored in the file system on a block device ("/dev/sdb1"); empty when
// the device cannot be read or has none.
QString SuperblockLabel(const QString& device);

// The file system mounted from a volume's block device, as Platform::FileSystemOnDevice
// tells it (the type from the mount list where only the UUID can be told).
QString MountedFileSystem(const MountedVolume& volume);

// Flashwell's volumes on Linux: the mount list (the system's, or one given by tests)
// and the volume's top folder, read and changed through the file system. A volume's
// label is the one the desktop reports or else the one in its file system's superblock
// (without udev, as in containers, the desktop knows none).
class LinuxVolumes : public VolumeFiles {
 public:
  explicit LinuxVolumes(MountList mounts = SystemMounts, FileSystemOf fileSystem = MountedFileSystem,
                        MountTable table = SystemMountTable);

  int VolumeCount() override;
  std::string VolumePath(int i) override;
  std::vector<std::string> TopLevelNames(const std::string& volume) override;
  std::string VolumeLabel(const std::string& volume) override;
  bool IsFolder(const std::string& volume, const std::string& name) override;
  // The file system's device number ("8:17"), the device it is mounted from and, for a
  // block device, the file system's type and UUID ("8:17 /dev/sdb1 exfat 1A2B-3C4D"):
  // another file system on the same device node gives another text.
  std::string VolumeIdentity(const std::string& volume) override;
  // When the item stays, *why is the item's name and the system's reason ("firmware.bin:
  // Read-only file system").
  bool RemoveTopLevelItem(const std::string& volume, const std::string& name, std::string* why = nullptr) override;
  bool IgnoresCase(const std::string& volume) override;
  // FAT, exFAT and NTFS, through the kernel or FUSE.
  bool TakesOnlyWindowsNames(const std::string& volume) override;
  bool FileExists(const std::string& path) override;
  // The identity of the file system that holds the file itself (links followed, also the
  // links under /proc that lead to an open file, whatever mounts the path they show names),
  // by the file's own device number: that of the listed mount that holds its real path when
  // the file lies on that mount's file system; else that of a mount of the same device
  // number in the mount table (a place the list leaves out, such as a folder under /sys);
  // else the device number alone (a file system of no listed volume, such as a tmpfs). A
  // file of a file system stacked on others (an overlay), which shows a device number of its
  // own, is a listed volume's when it is one of that volume's top-level files (the same
  // inode number, size and times).
  std::string IdentityOfFile(const std::string& path) override;
  // As IdentityOfFile, and where the file's file system lies on a loop device (or a
  // partition of one), that of the file behind the loop device, told by its device and inode
  // numbers (from the loop device where it can be opened, else from the name /sys gives),
  // and so on down.
  bool FileLiesOn(const std::string& path, const std::string& identity) override;
  // From the mount table: a mount of the file system whose mount point shows another file
  // system, and the last mount made later at that place or at a folder above it.
  CoveredMount CoveredMountOf(const std::string& identity) override;
  // From statvfs: the blocks available to an unprivileged user, in fragment-size units.
  Space FreeSpace(const std::string& volume) override;
  std::uint64_t ItemSize(const std::string& volume, const std::string& name) override;

 private:
  const MountedVolume* Find(const std::string& volume);
  std::string IdentityOf(const MountedVolume& v, const std::string& deviceNumber);
  std::string IdentityOfStat(const struct ::stat& file, const std::string& real);
  std::string StackedFileIdentity(const struct ::stat& file);
  MountList mounts_;
  FileSystemOf fileSystem_;
  MountTable table_;
  QList<MountedVolume> last_;  // the list as last read, for the calls of one step
};

}  // namespace Flashwell
