#include "updater/LinuxVolumes.h"

#include "platform/VolumeSource.h"
#include "updater/core/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <blkid.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <system_error>

namespace Flashwell {
namespace {
namespace fs = std::filesystem;

bool IsNetworkFileSystem(const QString& type) {
  static const QSet<QString> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "afs", "9p", "ceph", "glusterfs",
                                        "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "fuse.rclone"};
  return network.contains(type);
}

fs::path Utf8Path(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

std::string Utf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

MountedVolume FromStorage(const QStorageInfo& s) {
  MountedVolume v;
  v.Path = QDir::cleanPath(s.rootPath());
  v.FileSystemType = QString::fromUtf8(s.fileSystemType());
  v.Label = s.name();
  v.Device = QString::fromUtf8(s.device());
  return v;
}
}  // namespace

QList<MountedVolume> SystemMounts() {
  QList<MountedVolume> list;
  const QStorageInfo root = QStorageInfo::root();
  list << FromStorage(root);
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    if (!s.isValid() || s.rootPath() == root.rootPath()) continue;
    const QString type = QString::fromUtf8(s.fileSystemType());
    if (Platform::IsPseudoFileSystem(type, s.rootPath()) || IsNetworkFileSystem(type)) continue;
    list << FromStorage(s);
  }
  return list;
}

Superblock ReadSuperblock(const QString& device) {
  Superblock found;
  blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(device).constData());
  if (!probe) return found;
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL);
  if (blkid_do_safeprobe(probe) == 0) {
    found.Read = true;
    const auto value = [probe](const char* name) {
      const char* text = nullptr;
      return blkid_probe_lookup_value(probe, name, &text, nullptr) == 0 && text ? QString::fromUtf8(text) : QString();
    };
    found.Type = value("TYPE");
    found.Uuid = value("UUID");
    found.Label = value("LABEL");
  }
  blkid_free_probe(probe);
  return found;
}

QString SuperblockLabel(const QString& device) {
  return device.startsWith("/dev/") ? ReadSuperblock(device).Label : QString();
}

QString MountedFileSystem(const MountedVolume& volume) {
  if (const Superblock s = ReadSuperblock(volume.Device); s.Read) return s.Type + " " + s.Uuid;
  std::error_code error;
  const fs::path device = fs::canonical(Utf8Path(volume.Device.toStdString()), error);
  if (error) return QString();
  fs::directory_iterator it("/dev/disk/by-uuid", error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (fs::canonical(it->path(), ignored) == device)
      return volume.FileSystemType + " " + QString::fromStdString(Utf8(it->path().filename()));
  }
  return QString();
}

LinuxVolumes::LinuxVolumes(MountList mounts, FileSystemOf fileSystem)
    : mounts_(std::move(mounts)), fileSystem_(std::move(fileSystem)) {}

int LinuxVolumes::VolumeCount() {
  last_ = mounts_();
  return static_cast<int>(last_.size());
}

std::string LinuxVolumes::VolumePath(int i) {
  if (i < 0 || i >= last_.size()) return std::string();
  return last_[i].Path.toStdString();
}

std::vector<std::string> LinuxVolumes::TopLevelNames(const std::string& volume) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(Utf8Path(volume), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::string name = Utf8(it->path().filename());
    std::error_code kind;
    if (IsSystemFolderName(name) && fs::is_directory(it->symlink_status(kind))) continue;  // the system's own
    names.push_back(std::move(name));
  }
  if (error) throw IOError(volume + ": " + error.message(), error.value());
  return names;
}

std::string LinuxVolumes::VolumeLabel(const std::string& volume) {
  const MountedVolume* v = Find(volume);
  if (!v) return std::string();
  return (v->Label.isEmpty() ? SuperblockLabel(v->Device) : v->Label).toStdString();
}

std::string LinuxVolumes::VolumeIdentity(const std::string& volume) {
  last_ = mounts_();
  const MountedVolume* v = Find(volume);
  struct stat status {};
  if (!v || ::stat(volume.c_str(), &status) != 0) return std::string();
  std::string identity = std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
  if (!v->Device.isEmpty()) identity += " " + v->Device.toStdString();
  // The device number and the device stay the same when another file system is mounted
  // from the same device node (another stick in the same port): its superblock tells.
  if (v->Device.startsWith("/dev/")) {
    const QString fileSystem = fileSystem_(*v);
    if (fileSystem.isEmpty()) return std::string();
    identity += " " + fileSystem.toStdString();
  }
  return identity;
}

bool LinuxVolumes::RemoveTopLevelItem(const std::string& volume, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  std::error_code error;
  if (!fs::is_directory(Utf8Path(volume), error)) throw IOError(volume + ": the volume cannot be reached");
  const fs::path item = Utf8Path(volume) / Utf8Path(name);
  // remove() unlinks a file or a symbolic link itself and removes a folder only when it
  // is empty: nothing below the top level is ever touched.
  fs::remove(item, error);
  return !fs::exists(fs::symlink_status(item, error));
}

bool LinuxVolumes::IgnoresCase(const std::string& volume) {
  static const QSet<QString> caseBlind = {"vfat", "msdos", "fat", "exfat", "ntfs", "ntfs3", "fuseblk", "hfs", "hfsplus"};
  const MountedVolume* v = Find(volume);
  return v && caseBlind.contains(v->FileSystemType);
}

bool LinuxVolumes::FileExists(const std::string& path) {
  return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

VolumeFiles::Space LinuxVolumes::FreeSpace(const std::string& volume) {
  struct statvfs stats {};
  if (::statvfs(volume.c_str(), &stats) != 0) throw IOError(volume + ": " + std::strerror(errno), errno);
  const std::uint64_t unit = stats.f_frsize ? stats.f_frsize : stats.f_bsize;
  return {static_cast<std::uint64_t>(stats.f_bavail) * unit, unit};
}

std::uint64_t LinuxVolumes::ItemSize(const std::string& volume, const std::string& name) {
  std::error_code error;
  const fs::path item = Utf8Path(volume) / Utf8Path(name);
  if (!fs::is_regular_file(fs::symlink_status(item, error))) return 0;
  const std::uintmax_t size = fs::file_size(item, error);
  return error ? 0 : size;
}

const MountedVolume* LinuxVolumes::Find(const std::string& volume) {
  if (last_.isEmpty()) last_ = mounts_();
  // The last mount at a place is the one seen there (it covers those before it).
  const QString path = QString::fromStdString(volume);
  for (auto v = last_.crbegin(); v != last_.crend(); ++v)
    if (v->Path == path) return &*v;
  return nullptr;
}

}  // namespace Flashwell
