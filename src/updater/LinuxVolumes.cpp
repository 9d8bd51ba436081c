#include "updater/LinuxVolumes.h"

#include "platform/Descriptor.h"
#include "platform/Superblock.h"
#include "platform/VolumeSource.h"
#include "updater/core/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/loop.h>
#include <optional>
#include <sys/ioctl.h>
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

// A device number as the mount table writes it ("8:17").
std::string DeviceNumber(dev_t device) { return std::to_string(major(device)) + ":" + std::to_string(minor(device)); }

// One line of the mount table: the device number of the file system, where it is
// mounted, its type and what it is mounted from.
struct TableRow {
  std::string Number, MountPoint, Type, Source;
};

// A field of the mount table, whose spaces, tabs, line ends and backslashes are written
// as octal escapes ("\040").
std::string Unescape(const QByteArray& field) {
  std::string text;
  for (qsizetype i = 0; i < field.size(); ++i) {
    const auto octal = [&](qsizetype at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The rows of a table in the form of /proc/self/mountinfo: "id parent major:minor root
// mount-point options [optional fields] - type source super-options".
std::vector<TableRow> ParseTable(const QByteArray& table) {
  std::vector<TableRow> rows;
  for (const QByteArray& line : table.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-", 6);
    if (fields.size() < 10 || dash < 0 || dash + 2 >= fields.size()) continue;
    rows.push_back({fields[2].toStdString(), Unescape(fields[4]), Unescape(fields[dash + 1]), Unescape(fields[dash + 2])});
  }
  return rows;
}

// True when path lies at or below the folder above (both without a trailing slash).
bool AtOrBelow(const std::string& path, const std::string& above) {
  return above == "/" || path == above || path.rfind(above + "/", 0) == 0;
}

// The device and inode numbers of the file behind the loop device, or partition of one, whose
// number device is: from the loop device itself where it can be opened (as root, or as a
// member of its group), else from the name /sys gives the file (as this process sees the
// mounts). Nothing for a device that is no loop device, or whose file cannot be told.
std::optional<std::pair<dev_t, ino_t>> LoopBackingFile(dev_t device) {
  const std::string sys = "/sys/dev/block/" + DeviceNumber(device);
  std::error_code error;
  std::string loop = sys + "/loop";
  if (!fs::is_directory(loop, error)) {
    loop = sys + "/../loop";  // of the whole device, for a partition
    if (!fs::exists(sys + "/partition", error) || !fs::is_directory(loop, error)) return std::nullopt;
  }
  if (const std::optional<QByteArray> node = Platform::BlockDeviceNode(device)) {
    const Platform::Descriptor fd(::open(node->constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    loop_info64 info {};
    if (fd.ok() && ::ioctl(fd.fd(), LOOP_GET_STATUS64, &info) == 0)
      return std::pair{static_cast<dev_t>(info.lo_device), static_cast<ino_t>(info.lo_inode)};
  }
  QFile name(QString::fromStdString(loop + "/backing_file"));
  if (!name.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray path = name.readAll();
  if (path.endsWith('\n')) path.chop(1);
  struct stat file {};
  if (path.isEmpty() || ::stat(path.constData(), &file) != 0) return std::nullopt;  // gone, or deleted
  return std::pair{file.st_dev, file.st_ino};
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

QByteArray SystemMountTable() {
  QFile table("/proc/self/mountinfo");
  return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

QString SuperblockLabel(const QString& device) {
  return device.startsWith("/dev/") ? Platform::ReadSuperblock(device).Label : QString();
}

QString MountedFileSystem(const MountedVolume& volume) {
  const std::optional<Platform::Superblock> s = Platform::FileSystemOnDevice(volume.Device);
  if (!s) return QString();
  return (s->Type.isEmpty() ? volume.FileSystemType : s->Type) + " " + s->Uuid;
}

LinuxVolumes::LinuxVolumes(MountList mounts, FileSystemOf fileSystem, MountTable table)
    : mounts_(std::move(mounts)), fileSystem_(std::move(fileSystem)), table_(std::move(table)) {}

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
  return IdentityOf(*v, DeviceNumber(status.st_dev));
}

// The identity of the mount v, whose file system has the device number given.
std::string LinuxVolumes::IdentityOf(const MountedVolume& v, const std::string& deviceNumber) {
  std::string identity = deviceNumber;
  if (!v.Device.isEmpty()) identity += " " + v.Device.toStdString();
  // The device number and the device stay the same when another file system is mounted
  // from the same device node (another stick in the same port): its superblock tells.
  if (v.Device.startsWith("/dev/")) {
    const QString fileSystem = fileSystem_(v);
    if (fileSystem.isEmpty()) return std::string();
    identity += " " + fileSystem.toStdString();
  }
  return identity;
}

bool LinuxVolumes::IsFolder(const std::string& volume, const std::string& name) {
  std::error_code error;
  return fs::is_directory(Utf8Path(volume) / Utf8Path(name), error);
}

bool LinuxVolumes::RemoveTopLevelItem(const std::string& volume, const std::string& name, std::string* why) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  std::error_code error;
  if (!fs::is_directory(Utf8Path(volume), error)) throw IOError(volume + ": the volume cannot be reached");
  const fs::path item = Utf8Path(volume) / Utf8Path(name);
  // remove() unlinks a file or a symbolic link itself and removes a folder only when it
  // is empty: nothing below the top level is ever touched.
  std::error_code refusal;
  fs::remove(item, refusal);
  const bool gone = !fs::exists(fs::symlink_status(item, error));
  if (!gone && why && refusal) *why = name + ": " + refusal.message();
  return gone;
}

namespace {
// FAT, exFAT and NTFS, through the kernel or through FUSE (fuseblk: exFAT or NTFS).
const QSet<QString> kWindowsFileSystems = {"vfat", "msdos", "fat", "exfat", "ntfs", "ntfs3", "fuseblk"};
}  // namespace

bool LinuxVolumes::IgnoresCase(const std::string& volume) {
  const MountedVolume* v = Find(volume);
  const QString& type = v ? v->FileSystemType : QString();
  return v && (kWindowsFileSystems.contains(type) || type == "hfs" || type == "hfsplus");
}

bool LinuxVolumes::TakesOnlyWindowsNames(const std::string& volume) {
  const MountedVolume* v = Find(volume);
  return v && kWindowsFileSystems.contains(v->FileSystemType);
}

bool LinuxVolumes::FileExists(const std::string& path) {
  // Any item but a folder: a named pipe, a device or a socket is there to be refused, saying
  // why, when it is opened (never read), not passed over as if nothing had been chosen.
  struct stat item {};
  return !path.empty() && ::stat(path.c_str(), &item) == 0 && !S_ISDIR(item.st_mode);
}

std::string LinuxVolumes::IdentityOfFile(const std::string& path) {
  // The file itself, by its own device number. The path it shows once links are followed
  // only chooses among the mounts: a link under /proc to an open file shows a path as the
  // process that opened it sees the mounts, which may lead to another file here, or nowhere.
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) throw IOError(path + ": " + std::strerror(errno), errno);
  std::error_code error;
  const fs::path real = fs::canonical(Utf8Path(path), error);
  return IdentityOfStat(file, error ? std::string() : Utf8(real));
}

bool LinuxVolumes::FileLiesOn(const std::string& path, const std::string& identity) {
  if (IdentityOfFile(path) == identity) return true;
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) throw IOError(path + ": " + std::strerror(errno), errno);
  // A file inside a file system image mounted through a loop device lies where that image
  // lies too. Loop devices may be stacked; a few levels are looked at.
  for (int level = 0; level < 8; ++level) {
    const std::optional<std::pair<dev_t, ino_t>> backing = LoopBackingFile(file.st_dev);
    if (!backing) return false;
    file = {};
    file.st_dev = backing->first;
    file.st_ino = backing->second;
    if (IdentityOfStat(file, std::string()) == identity) return true;
  }
  return false;
}

// The identity of the file system that holds the file whose status is file; real: the path
// it shows (links followed), or empty.
std::string LinuxVolumes::IdentityOfStat(const struct ::stat& file, const std::string& real) {
  last_ = mounts_();
  const std::string number = DeviceNumber(file.st_dev);
  // The mount that holds the real path, when it holds the file's own file system: the last
  // one at the longest mount point above it.
  const MountedVolume* holder = nullptr;
  if (!real.empty())
    for (const MountedVolume& m : last_)
      if (AtOrBelow(real, m.Path.toStdString()) && (!holder || m.Path.size() >= holder->Path.size())) holder = &m;
  struct stat root {};
  if (holder && ::stat(holder->Path.toStdString().c_str(), &root) == 0 && root.st_dev == file.st_dev)
    return IdentityOf(*holder, number);
  // A file system on no block device may show another one's files under its own device
  // number (an overlay shows the files of the layers beneath it).
  if (!Platform::BlockDeviceNode(file.st_dev))
    if (std::string stacked = StackedFileIdentity(file); !stacked.empty()) return stacked;
  // The file's own file system, mounted where the list leaves it out.
  for (const TableRow& r : ParseTable(table_()))
    if (r.Number == number)
      return IdentityOf({QString::fromStdString(r.MountPoint), QString(), QString::fromStdString(r.Source),
                         QString::fromStdString(r.Type)},
                        number);
  return number;
}

// The identity of the listed volume one of whose top-level files file is (the same
// inode number, size, modification and change times); empty when it is none's.
std::string LinuxVolumes::StackedFileIdentity(const struct ::stat& file) {
  const auto sameTime = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  for (const MountedVolume& m : last_) {
    const std::string top = m.Path.toStdString();
    struct stat root {};
    std::error_code error;
    if (::stat(top.c_str(), &root) != 0) continue;
    for (fs::directory_iterator it(Utf8Path(top), error); !error && it != fs::directory_iterator(); it.increment(error)) {
      struct stat item {};
      if (::lstat(Utf8(it->path()).c_str(), &item) == 0 && S_ISREG(item.st_mode) && item.st_ino == file.st_ino &&
          item.st_size == file.st_size && sameTime(item.st_mtim, file.st_mtim) && sameTime(item.st_ctim, file.st_ctim))
        return IdentityOf(m, DeviceNumber(root.st_dev));
    }
  }
  return std::string();
}

VolumeFiles::CoveredMount LinuxVolumes::CoveredMountOf(const std::string& identity) {
  if (identity.empty()) return {};
  const std::vector<TableRow> rows = ParseTable(table_());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TableRow& r = rows[i];
    // The identity starts with the file system's device number: only its rows are probed.
    if (identity != r.Number && identity.rfind(r.Number + " ", 0) != 0) continue;
    const MountedVolume v{QString::fromStdString(r.MountPoint), QString(), QString::fromStdString(r.Source),
                          QString::fromStdString(r.Type)};
    if (IdentityOf(v, r.Number) != identity) continue;
    struct stat seen {};
    if (::stat(r.MountPoint.c_str(), &seen) == 0 && DeviceNumber(seen.st_dev) == r.Number) continue;  // reachable
    std::string cover;
    for (std::size_t j = i + 1; j < rows.size(); ++j)
      if (AtOrBelow(r.MountPoint, rows[j].MountPoint)) cover = rows[j].MountPoint;
    if (!cover.empty()) return {r.MountPoint, cover};
  }
  return {};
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
