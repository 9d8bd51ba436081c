#include "platform/NativeFiles.h"
#include "platform/NativeFilesDetail.h"

#include "platform/Descriptor.h"
#include "platform/Superblock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <memory>

// The mount id the kernel never hands out again (Linux 6.8 on); older headers lack it.
#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

namespace Platform {

std::optional<QByteArray> RealPath(const QByteArray& path) {
  if (path.isEmpty()) return std::nullopt;
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.constData(), nullptr), std::free);
  if (!real) return std::nullopt;
  return QByteArray(real.get());
}
bool Within(const QByteArray& path, const QByteArray& root) { return RelativeTo(path, root).has_value(); }
std::optional<QByteArray> RelativeTo(const QByteArray& path, const QByteArray& root) {
  if (path == root) return QByteArray(".");
  const QByteArray top = root.endsWith('/') ? root : root + '/';
  if (!path.startsWith(top)) return std::nullopt;
  const QByteArray below = path.mid(top.size());
  return below.isEmpty() ? QByteArray(".") : below;
}

QString DisplayText(const QByteArray& path) {
  QString text = QString::fromUtf8(path);
  text.replace(QChar(0), QChar(0x2400));
  return text;
}

QString DisplayName(const QByteArray& path) {
  QByteArray name = path;
  while (name.size() > 1 && name.endsWith('/')) name.chop(1);
  return DisplayText(name.mid(name.lastIndexOf('/') + 1));
}

std::optional<FileFacts> FactsOf(const QByteArray& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(path.constData(), &st) != 0) return std::nullopt;
  FileFacts f;
  f.Folder = S_ISDIR(st.st_mode);
  f.RegularFile = S_ISREG(st.st_mode);
  f.Modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
  return f;
}

QString NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return qt_error_string(EISDIR);
  if (S_ISFIFO(mode)) return QStringLiteral("it is a named pipe, not a file.");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a file.");
  if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file.");
  if (S_ISLNK(mode)) return QStringLiteral("it was replaced by a link.");  // opened without following links
  return QStringLiteral("it is not a regular file.");
}

namespace {
bool Fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}
}  // namespace

bool HoldsNul(const QByteArray& path, QString* error) {
  if (!path.contains('\0')) return false;
  Fail(error, QStringLiteral("its name holds a NUL byte, which no file name can hold."));
  return true;
}

QByteArray SelfPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

std::optional<QByteArray> ReadLinkAt(int dir, const QByteArray& name) {
  QByteArray text(4096, '\0');
  const ssize_t n = ::readlinkat(dir, name.constData(), text.data(), static_cast<size_t>(text.size()));
  if (n < 0) return std::nullopt;
  if (n == 0 || n >= text.size()) {
    // A link holds at least one byte; one that fills the buffer may hold more.
    errno = n == 0 ? ENOENT : ENAMETOOLONG;
    return std::nullopt;
  }
  text.truncate(n);
  return text;
}

std::optional<QByteArray> PathOfDescriptor(int fd) { return ReadLinkAt(AT_FDCWD, SelfPath(fd)); }

namespace {
// Opens for reading what the descriptor fd (opened only to name an item) has open:
// that same item, whatever lies at its name now.
int Reopen(int fd, int flags) { return ::open(SelfPath(fd).constData(), flags | O_CLOEXEC); }

// What the descriptor fd has open: its kind, identity and modification time, and
// the mount it was reached through (by the id the kernel never hands out again
// where it has one).
struct Opened {
  mode_t Mode = 0;
  quint64 Inode = 0;
  QDateTime Modified;
  FileSystemId Where;
};
std::optional<Opened> Examine(int fd) {
  struct statx sx {};
  if (fd < 0 ||
      ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_MTIME | STATX_MNT_ID | STATX_MNT_ID_UNIQUE,
              &sx) != 0)
    return std::nullopt;
  Opened o;
  o.Mode = sx.stx_mode;
  o.Inode = sx.stx_ino;
  o.Modified = QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_mtime.tv_sec) * 1000 + sx.stx_mtime.tv_nsec / 1000000);
  o.Where.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  if (sx.stx_mask & (STATX_MNT_ID_UNIQUE | STATX_MNT_ID)) o.Where.Mount = sx.stx_mnt_id;
  return o;
}
}  // namespace

std::optional<FileSystemId> MountOf(int fd) {
  const std::optional<Opened> opened = Examine(fd);
  if (!opened) return std::nullopt;
  return opened->Where;
}

QString OffVolume() { return QStringLiteral("it does not lie on the device."); }
QString DeviceGone() { return QStringLiteral("the device is gone."); }
QString MountedInside() { return QStringLiteral("it lies on another volume mounted inside the device."); }

bool OpenForReading(QFile& file, const QByteArray& path, QString* error) {
  if (HoldsNul(path, error)) return false;
  if (path.isEmpty()) return Fail(error, qt_error_string(ENOENT));
  // The item the name leads to now (links followed), opened only to name it:
  // opening it so does nothing to it, whatever it is. What is not a file is not
  // opened for reading at all (opening a device may do something, a pipe waits);
  // only the item that was checked is then opened, through that descriptor,
  // whatever lies at its name by then.
  const Descriptor item{::open(path.constData(), O_PATH | O_CLOEXEC)};
  if (!item.ok()) return Fail(error, qt_error_string(errno));
  const std::optional<Opened> opened = Examine(item.fd());
  if (!opened) return Fail(error, qt_error_string(errno));
  if (!S_ISREG(opened->Mode)) return Fail(error, NotAFile(opened->Mode));
  const int fd = Reopen(item.fd(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return Fail(error, qt_error_string(errno));
  return ReadFromDescriptor(file, fd, error);
}

bool ReadFromDescriptor(QFile& file, int fd, QString* error) {
  Descriptor owned{fd};
  if (!owned.ok()) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Fail(error, qt_error_string(errno));
  if (!S_ISREG(st.st_mode)) return Fail(error, NotAFile(st.st_mode));
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return Fail(error, file.errorString());
  owned.release();  // closed with file
  return true;
}

std::optional<VolumeFileSystem> FileSystemOf(int fd, const QByteArray& root) {
  const std::optional<Opened> top = Examine(fd);
  if (!top || !S_ISDIR(top->Mode)) return std::nullopt;
  return VolumeFileSystem{root, top->Where, FileSystemSerial(top->Where.Device), top->Inode};
}

Descriptor DeviceRoot(const VolumeFileSystem& volume, std::optional<VolumeFileSystem>* now) {
  Descriptor root{::open(volume.Root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  std::optional<VolumeFileSystem> found = FileSystemOf(root.fd(), volume.Root);
  if (!found || !SameDevice(volume, *found)) return Descriptor{};
  if (now) *now = std::move(found);
  return root;
}

namespace {
// The file system mounted at the volume's folder now, while it is the device's.
std::optional<VolumeFileSystem> DeviceNow(const VolumeFileSystem& volume) {
  std::optional<VolumeFileSystem> now;
  DeviceRoot(volume, &now);
  return now;
}
}  // namespace

std::optional<VolumeFileSystem> FileSystemAt(const QByteArray& volume) {
  const std::optional<QByteArray> root = RealPath(volume);
  if (!root) return std::nullopt;
  const Descriptor rootFd{::open(root->constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  return FileSystemOf(rootFd.fd(), *root);
}

bool StillMounted(const VolumeFileSystem& volume) { return DeviceNow(volume).has_value(); }

int OpenOnVolume(const QByteArray& path, const VolumeFileSystem& volume, QString* error) {
  const auto refuse = [error](const QString& reason) {
    Fail(error, reason);
    return -1;
  };
  // The item as it is now, every link resolved, opened only to name it: opening it
  // so does nothing to it, whatever it is.
  const std::optional<QByteArray> real = RealPath(path);
  if (!real) return refuse(StillMounted(volume) ? qt_error_string(ENOENT) : DeviceGone());
  const Descriptor item{::open(real->constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
  if (!item.ok()) return refuse(qt_error_string(errno));
  const std::optional<Opened> opened = Examine(item.fd());
  if (!opened) return refuse(qt_error_string(errno));
  // What that descriptor names: on the volume, reached through the mount of the
  // device's file system at the volume's place (not another one inside it), a file or
  // a folder.
  const std::optional<QByteArray> where = PathOfDescriptor(item.fd());
  if (!where || !Within(*where, volume.Root)) return refuse(OffVolume());
  const std::optional<VolumeFileSystem> now = DeviceNow(volume);
  if (!now) return refuse(DeviceGone());
  if (!(opened->Where == now->Id)) return refuse(MountedInside());
  const bool folder = S_ISDIR(opened->Mode);
  if (!folder && !S_ISREG(opened->Mode)) return refuse(NotAFile(opened->Mode));
  // Only now opened for reading, without waiting: the item that was checked.
  const int fd = Reopen(item.fd(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK);
  if (fd < 0) return refuse(qt_error_string(errno));
  return fd;
}

std::optional<QByteArray> CheckedPathOf(int fd, const VolumeFileSystem& volume, QString* error) {
  const auto refuse = [error](const QString& reason) -> std::optional<QByteArray> {
    Fail(error, reason);
    return std::nullopt;
  };
  const std::optional<Opened> opened = Examine(fd);
  const std::optional<QByteArray> path = PathOfDescriptor(fd);
  if (!opened || !path) return refuse(QStringLiteral("it is gone."));
  // The name must still lead, with no link on the way, to that item on the volume's
  // file system: looked up again, it gives the same item under the same name.
  const Descriptor named{path->startsWith('/') ? ::open(path->constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1};
  const std::optional<Opened> now = Examine(named.fd());
  const std::optional<QByteArray> nowPath = PathOfDescriptor(named.fd());
  if (!now || !nowPath || *nowPath != *path || now->Inode != opened->Inode || !(now->Where == opened->Where))
    return refuse(StillMounted(volume) ? QStringLiteral("it was moved or replaced while it was being opened.")
                                       : DeviceGone());
  if (!Within(*path, volume.Root)) return refuse(OffVolume());
  return path;
}

FileIdentity IdentityOf(int fd, const std::optional<VolumeFileSystem>& volume) {
  FileIdentity id;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return id;
  id.Known = true;
  id.Device = st.st_dev;
  id.Inode = st.st_ino;
  id.Where = PathOfDescriptor(fd).value_or(QByteArray());
  id.Volume = volume;
  // The folder it was found in: the one that holds it under that name now.
  const auto [folder, name] = FolderAndName(id.Where);
  const Descriptor dir{id.Where.startsWith('/') ? ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1};
  struct stat held {};
  if (dir.ok() && ::fstatat(dir.fd(), name.constData(), &held, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == st.st_dev && held.st_ino == st.st_ino)
    NoteFolder(id, dir.fd());
  return id;
}

namespace {
// Whether the folder open as dir lies on the mount of this program's root or working
// folder: one that the program itself keeps from being unmounted.
bool OnMountHeldAnyway(int dir) {
  const std::optional<FileSystemId> at = MountOf(dir);
  if (!at || !at->Mount) return false;
  for (const char* held : {"/", "."}) {
    const Descriptor folder{::open(held, O_PATH | O_DIRECTORY | O_CLOEXEC)};
    const std::optional<FileSystemId> mount = MountOf(folder.fd());
    if (mount && mount->Mount && *mount->Mount == *at->Mount && mount->Device == at->Device) return true;
  }
  return false;
}
}  // namespace

void NoteFolder(FileIdentity& id, int dir) {
  struct stat st {};
  id.FolderKnown = dir >= 0 && ::fstat(dir, &st) == 0;
  id.FolderDevice = id.FolderKnown ? quint64(st.st_dev) : 0;
  id.FolderInode = id.FolderKnown ? quint64(st.st_ino) : 0;
  id.FolderSystem = id.FolderKnown ? FileSystemOf(dir, QByteArray()) : std::nullopt;
  id.Folder.reset();
  if (id.FolderKnown && !id.Volume && OnMountHeldAnyway(dir))
    if (Descriptor kept{::fcntl(dir, F_DUPFD_CLOEXEC, 0)}; kept.ok())
      id.Folder = std::make_shared<const Descriptor>(std::move(kept));
}

std::optional<QByteArray> WhereNow(const QByteArray& path, const FileIdentity& id, QString* why) {
  const auto refuse = [why](const QString& reason) -> std::optional<QByteArray> {
    Fail(why, reason);
    return std::nullopt;
  };
  const auto unseen = [&refuse](int error) {
    return refuse(error == ENAMETOOLONG
                      ? QStringLiteral("its folder lies deeper than the save dialog can show (its path is longer "
                                       "than 4,096 bytes).")
                      : QStringLiteral("its folder was moved or removed since it was opened."));
  };
  // A device session's folder lies on the device, as long as it is there: once another
  // card or nothing is mounted at its place, that place is no longer offered.
  if (id.Volume && !StillMounted(*id.Volume)) return refuse(DeviceGone());
  QByteArray now = Absolute(path);
  if (id.Folder) {
    // Where the folder kept open lies now: the name the system gives it, which must
    // lead to that very folder (not to what took the place of one removed, or of one
    // on a mount no longer reached from the top folder).
    const std::optional<QByteArray> folder = PathOfDescriptor(id.Folder->fd());
    if (!folder) return unseen(errno);
    struct stat st {};
    if (!folder->startsWith('/') || ::stat(folder->constData(), &st) != 0 || quint64(st.st_dev) != id.FolderDevice ||
        quint64(st.st_ino) != id.FolderInode)
      return unseen(ENOENT);
    const auto [was, name] = FolderAndName(id.Where);
    if (*folder != was) now = ChildPath(*folder, name);
  }
  // The save dialog shows a folder that is there, at a path the system names.
  struct stat st {};
  if (::stat(FolderAndName(now).first.constData(), &st) != 0) return unseen(errno);
  if (!S_ISDIR(st.st_mode)) return unseen(ENOTDIR);
  return now;
}

std::pair<QByteArray, QByteArray> FolderAndName(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return {".", path};
  return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

QByteArray Absolute(const QByteArray& path) {
  if (path.isEmpty() || path.startsWith('/')) return path;
  const std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
  return cwd ? ChildPath(QByteArray(cwd.get()), path) : path;
}

namespace {
// Whether text carries the bytes back unchanged.
bool CarriedByText(const QByteArray& bytes) { return QFile::encodeName(QFile::decodeName(bytes)) == bytes; }
}  // namespace

bool SaveOffer::TakenAs(const QString& chosen) const {
  return !chosen.isEmpty() && QDir::cleanPath(chosen) == QDir::cleanPath(QDir(Folder).filePath(Name));
}

SaveOffer OfferFor(const QByteArray& path) {
  const QByteArray full = Absolute(path);
  if (!full.startsWith('/')) return {QString(), DisplayText(full)};
  // The folder goes up until text carries it (the top folder always is).
  QByteArray folder = FolderAndName(full).first;
  while (folder.size() > 1 && !CarriedByText(folder)) folder = FolderAndName(folder).first;
  const QByteArray below = full.mid(folder.endsWith('/') ? folder.size() : folder.size() + 1);
  return {QFile::decodeName(folder), DisplayText(below)};
}

QString PathArgument(const QByteArray& path) {
  const QString text = QFile::decodeName(path);
  return QFile::encodeName(text) == path ? text
                                         : QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

bool ListFolder(const QByteArray& folder, const VolumeFileSystem& volume, const FolderFilter& wanted,
                const std::function<bool(const FolderEntry&)>& each) {
  const std::optional<QByteArray> real = RealPath(folder);
  if (!real || !Within(*real, volume.Root)) return false;
  // The folder as it resolved: reached through the mount of the device's file system at
  // the volume's place, or not listed at all.
  const std::optional<VolumeFileSystem> now = DeviceNow(volume);
  if (!now) return false;
  Descriptor folderFd{::open(real->constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  const std::optional<Opened> dirItem = Examine(folderFd.fd());
  if (!dirItem || !(dirItem->Where == now->Id)) return false;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(folderFd.fd()), ::closedir);
  if (!dir) return false;
  const int dirFd = folderFd.release();  // closed with dir
  while (const dirent* d = ::readdir(dir.get())) {
    const QByteArray name(d->d_name);
    if (name == "." || name == "..") continue;
    // Each item is opened only to name it (which does nothing to a pipe or a device)
    // and its kind read from that descriptor.
    Descriptor item{::openat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    std::optional<Opened> opened = Examine(item.fd());
    if (!opened) continue;  // gone since the folder was read
    // A link is followed to its target (its own path, with no link left in it), and
    // taken only when what is opened there lies on the volume.
    if (S_ISLNK(opened->Mode)) {
      const std::optional<QByteArray> target = RealPath(ChildPath(*real, name));
      if (!target) continue;
      item = Descriptor{::open(target->constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
      const std::optional<QByteArray> where = PathOfDescriptor(item.fd());
      opened = Examine(item.fd());
      if (!opened || !where || !Within(*where, volume.Root)) continue;
    }
    const bool isFolder = S_ISDIR(opened->Mode);
    if ((!isFolder && !S_ISREG(opened->Mode)) || (wanted && !wanted(name, isFolder))) continue;
    if (!(opened->Where == now->Id)) continue;  // another mount inside the volume
    // Only a regular file is opened for reading, through the descriptor that was
    // checked. A file the user may not read is still listed (its length unknown).
    const Descriptor content{isFolder ? -1 : Reopen(item.fd(), O_RDONLY | O_NONBLOCK)};
    FolderEntry entry;
    entry.Name = name;
    entry.Facts.Folder = isFolder;
    entry.Facts.RegularFile = !isFolder;
    entry.Facts.Modified = opened->Modified;
    entry.File = content.fd();
    if (!each(entry)) break;
  }
  return true;
}

QByteArray ChildPath(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace Platform
