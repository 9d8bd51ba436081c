#include "platform/NativeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace Platform {

namespace {
// The path with every link resolved; nothing when it leads nowhere.
std::optional<QByteArray> RealPath(const QByteArray& path) {
  if (path.isEmpty()) return std::nullopt;
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.constData(), nullptr), std::free);
  if (!real) return std::nullopt;
  return QByteArray(real.get());
}
// Whether the resolved path lies in the resolved folder root, or is root itself.
bool Within(const QByteArray& path, const QByteArray& root) {
  return path == root || path.startsWith(root.endsWith('/') ? root : root + '/');
}
}  // namespace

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

namespace {
// Why an item that is no regular file is not read as one.
QString NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return qt_error_string(EISDIR);
  if (S_ISFIFO(mode)) return QStringLiteral("it is a named pipe, not a file.");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a file.");
  if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file.");
  if (S_ISLNK(mode)) return QStringLiteral("it was replaced by a link.");  // opened without following links
  return QStringLiteral("it is not a regular file.");
}
bool Fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}
// The system takes a name only up to its first NUL byte: a name holding one would
// stand for another file's name. True (with the reason in error) for such a name.
bool HoldsNul(const QByteArray& path, QString* error) {
  if (!path.contains('\0')) return false;
  Fail(error, QStringLiteral("its name holds a NUL byte, which no file name can hold."));
  return true;
}
// The name the system gives what descriptor fd has open: a path with no link in
// it, or what the system says of an item that no longer has one (" (deleted)").
std::optional<QByteArray> PathOfDescriptor(int fd) {
  QByteArray path(4096, '\0');
  const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
  const ssize_t n = ::readlink(link.constData(), path.data(), static_cast<size_t>(path.size()));
  if (n <= 0 || n >= path.size()) return std::nullopt;
  path.truncate(n);
  return path;
}
// Opens for reading what the descriptor fd (opened only to name an item) has open:
// that same item, whatever lies at its name now.
int Reopen(int fd, int flags) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  return ::open(self.constData(), flags | O_CLOEXEC);
}

// What the descriptor fd has open: its kind, identity and modification time, and
// the file system it lies on.
struct Opened {
  mode_t Mode = 0;
  quint64 Inode = 0;
  QDateTime Modified;
  FileSystemId Where;
};
std::optional<Opened> Examine(int fd) {
  struct statx sx {};
  if (fd < 0 ||
      ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_MTIME | STATX_MNT_ID, &sx) != 0)
    return std::nullopt;
  Opened o;
  o.Mode = sx.stx_mode;
  o.Inode = sx.stx_ino;
  o.Modified = QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_mtime.tv_sec) * 1000 + sx.stx_mtime.tv_nsec / 1000000);
  o.Where.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  if (sx.stx_mask & STATX_MNT_ID) o.Where.Mount = sx.stx_mnt_id;
  return o;
}
// Closes a descriptor when it goes out of scope.
struct Closer {
  explicit Closer(int f) : fd(f) {}
  int fd;
  ~Closer() {
    if (fd >= 0) ::close(fd);
  }
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
};

const QString& OffVolume() {
  static const QString reason = QStringLiteral("it does not lie on the device.");
  return reason;
}
QString DeviceGone() { return QStringLiteral("the device is gone."); }
// Why an item on another file system than the volume's is refused: the device has
// gone from its place, or the item lies on a volume mounted inside it.
QString ElsewhereThan(const VolumeFileSystem& volume) {
  return StillMounted(volume) ? QStringLiteral("it lies on another volume mounted inside the device.")
                              : DeviceGone();
}
}  // namespace

bool OpenForReading(QFile& file, const QByteArray& path, QString* error) {
  if (HoldsNul(path, error)) return false;
  if (path.isEmpty()) return Fail(error, qt_error_string(ENOENT));
  // The item the name leads to now (links followed), opened only to name it:
  // opening it so does nothing to it, whatever it is. What is not a file is not
  // opened for reading at all (opening a device may do something, a pipe waits);
  // only the item that was checked is then opened, through that descriptor,
  // whatever lies at its name by then.
  const Closer item{::open(path.constData(), O_PATH | O_CLOEXEC)};
  if (item.fd < 0) return Fail(error, qt_error_string(errno));
  const std::optional<Opened> opened = Examine(item.fd);
  if (!opened) return Fail(error, qt_error_string(errno));
  if (!S_ISREG(opened->Mode)) return Fail(error, NotAFile(opened->Mode));
  const int fd = Reopen(item.fd, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return Fail(error, qt_error_string(errno));
  return ReadFromDescriptor(file, fd, error);
}

bool ReadFromDescriptor(QFile& file, int fd, QString* error) {
  if (fd < 0) return false;
  struct stat st {};
  const QString reason = ::fstat(fd, &st) != 0 ? qt_error_string(errno)
                         : S_ISREG(st.st_mode)    ? QString()
                                                  : NotAFile(st.st_mode);
  if (!reason.isEmpty()) {
    ::close(fd);
    return Fail(error, reason);
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Fail(error, file.errorString());
  }
  return true;
}

std::optional<VolumeFileSystem> FileSystemAt(const QByteArray& volume) {
  const std::optional<QByteArray> root = RealPath(volume);
  if (!root) return std::nullopt;
  const Closer rootFd{::open(root->constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  const std::optional<Opened> rootItem = Examine(rootFd.fd);
  if (!rootItem) return std::nullopt;
  return VolumeFileSystem{*root, rootItem->Where};
}

bool StillMounted(const VolumeFileSystem& volume) {
  const std::optional<VolumeFileSystem> now = FileSystemAt(volume.Root);
  return now && now->Id == volume.Id;
}

int OpenOnVolume(const QByteArray& path, const VolumeFileSystem& volume, QString* error) {
  const auto refuse = [error](const QString& reason) {
    Fail(error, reason);
    return -1;
  };
  // The item as it is now, every link resolved, opened only to name it: opening it
  // so does nothing to it, whatever it is.
  const std::optional<QByteArray> real = RealPath(path);
  if (!real) return refuse(StillMounted(volume) ? qt_error_string(ENOENT) : DeviceGone());
  const Closer item{::open(real->constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
  if (item.fd < 0) return refuse(qt_error_string(errno));
  const std::optional<Opened> opened = Examine(item.fd);
  if (!opened) return refuse(qt_error_string(errno));
  // What that descriptor names: on the volume, on its own file system, a file or a folder.
  const std::optional<QByteArray> where = PathOfDescriptor(item.fd);
  if (!where || !Within(*where, volume.Root)) return refuse(OffVolume());
  if (!(opened->Where == volume.Id)) return refuse(ElsewhereThan(volume));
  const bool folder = S_ISDIR(opened->Mode);
  if (!folder && !S_ISREG(opened->Mode)) return refuse(NotAFile(opened->Mode));
  // Only now opened for reading, without waiting: the item that was checked.
  const int fd = Reopen(item.fd, folder ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK);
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
  const Closer named{path->startsWith('/') ? ::open(path->constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1};
  const std::optional<Opened> now = Examine(named.fd);
  const std::optional<QByteArray> nowPath = PathOfDescriptor(named.fd);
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
  return id;
}

namespace {
// The folder part of path ("." when it has none) and its last component.
std::pair<QByteArray, QByteArray> FolderAndName(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return {".", path};
  return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}
// Whether text carries the bytes back unchanged.
bool CarriedByText(const QByteArray& bytes) { return QFile::encodeName(QFile::decodeName(bytes)) == bytes; }
// path made absolute against the working folder.
QByteArray Absolute(const QByteArray& path) {
  if (path.isEmpty() || path.startsWith('/')) return path;
  const std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
  return cwd ? ChildPath(QByteArray(cwd.get()), path) : path;
}
// The permission bits of a new file: what the process's mask leaves of 0666.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}
// Writes bytes as a new file in the folder open as dir, under a temporary name, and
// then moves it over name: what name held (whatever it was) is replaced at once,
// never written through. The new file gets mode.
bool WriteIn(int dir, const QByteArray& name, const QByteArray& bytes, mode_t mode, QString* error,
             FileIdentity* written) {
  if (name.isEmpty() || name == "." || name == "..") return Fail(error, qt_error_string(EISDIR));
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    fd = ::openat(dir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return Fail(error, qt_error_string(errno));
  }
  if (fd < 0) return Fail(error, qt_error_string(EEXIST));
  qsizetype done = 0;
  int reason = 0;
  while (done < bytes.size() && reason == 0) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0) done += n;
    else if (n < 0 && errno != EINTR) reason = errno;
  }
  if (reason == 0 && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)) reason = errno;
  FileIdentity id = reason == 0 ? IdentityOf(fd) : FileIdentity();
  if (::close(fd) != 0 && reason == 0) reason = errno;
  if (reason == 0 && ::renameat(dir, temp.constData(), dir, name.constData()) != 0) reason = errno;
  if (reason == 0) {
    if (const std::optional<QByteArray> folder = PathOfDescriptor(dir)) id.Where = ChildPath(*folder, name);
    if (written) *written = id;
    return true;
  }
  ::unlinkat(dir, temp.constData(), 0);
  return Fail(error, qt_error_string(reason));
}
// Whether st is the file that id names.
bool SameFile(const struct stat& st, const FileIdentity& id) {
  return id.Known && quint64(st.st_dev) == id.Device && quint64(st.st_ino) == id.Inode;
}
// Opens the folder at relative path folder beneath the folder open as root, without
// following any link on the way and without leaving root; -1 with errno set.
int OpenBeneath(int root, const QByteArray& folder) {
  open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, folder.constData(), &how, sizeof how));
}
}  // namespace

bool SaveWhole(const QByteArray& path, const QByteArray& bytes, QString* error, FileIdentity* written,
               bool followLink) {
  if (followLink && CarriedByText(path)) {
    QSaveFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return Fail(error, file.errorString());
    FileIdentity id = IdentityOf(static_cast<int>(file.handle()));
    if (!file.commit()) return Fail(error, file.errorString());
    id.Where = RealPath(path).value_or(path);
    if (written) *written = id;
    return true;
  }
  // By the stored name (QSaveFile takes only text): a new file beside the old one
  // takes the bytes and then the old one's place.
  QByteArray target = path;
  if (followLink)
    if (const std::optional<QByteArray> real = RealPath(path)) target = *real;  // a link's file is replaced, not the link
  const auto [folder, name] = FolderAndName(target);
  const Closer dir{::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return Fail(error, qt_error_string(errno));
  struct stat st {};
  const bool replaces = ::fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  return WriteIn(dir.fd, name, bytes, replaces ? st.st_mode & 07777 : NewFileMode(), error, written);
}

SaveOutcome SaveOver(const QByteArray& path, FileIdentity& identity, const QByteArray& bytes, QString* error) {
  const auto refuse = [error](const QString& reason) {
    Fail(error, reason);
    return SaveOutcome::Refused;
  };
  auto [folder, name] = FolderAndName(path);
  const QString replaced = QStringLiteral("it was replaced by a link since it was opened.");
  Closer dir{-1};
  if (identity.Volume) {
    // From the device volume's own top folder down, no link followed on the way: the
    // folder must still hold the file system the volume was found with.
    const VolumeFileSystem& volume = *identity.Volume;
    const Closer root{::open(volume.Root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    const std::optional<Opened> rootItem = Examine(root.fd);
    if (!rootItem || !(rootItem->Where == volume.Id)) return refuse(DeviceGone());
    // Where the file was found, which may differ from the name it was opened by (a
    // link of the device's own that led to it is not followed again).
    const QByteArray top = volume.Root.endsWith('/') ? volume.Root : volume.Root + '/';
    if (!identity.Where.startsWith(top)) return refuse(OffVolume());
    std::tie(folder, name) = FolderAndName(identity.Where);
    const QByteArray below = folder.size() > top.size() ? folder.mid(top.size()) : QByteArray(".");
    dir.fd = OpenBeneath(root.fd, below);
    if (dir.fd < 0)
      return refuse(errno == ELOOP || errno == EXDEV ? QStringLiteral("a link has taken the place of its folder.")
                                                     : qt_error_string(errno));
  } else {
    dir.fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0) return refuse(qt_error_string(errno));
  }
  struct stat st {};
  if (::fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return refuse(errno == ENOENT ? QStringLiteral("it is no longer there.") : qt_error_string(errno));
  if (S_ISLNK(st.st_mode)) {
    // A file of the computer's own opened through a link is saved through it while
    // the link still leads to that very file: the link's file is replaced, in its
    // own folder. Any other link is not followed.
    const std::optional<QByteArray> real = identity.Volume ? std::nullopt : RealPath(path);
    if (!real) return refuse(replaced);
    std::tie(folder, name) = FolderAndName(*real);
    ::close(dir.fd);
    dir.fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0 || ::fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(st, identity))
      return refuse(replaced);
  }
  if (!S_ISREG(st.st_mode)) return refuse(NotAFile(st.st_mode));
  if (quint64(st.st_dev) != identity.Device) return refuse(QStringLiteral("it now lies on another volume."));
  FileIdentity written;
  if (!WriteIn(dir.fd, name, bytes, st.st_mode & 07777, error, &written)) return SaveOutcome::Failed;
  written.Volume = identity.Volume;
  identity = written;
  return SaveOutcome::Saved;
}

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
  // The folder as it resolved: on the volume's own file system, or not listed at all.
  const int dirFd = ::open(real->constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const std::optional<Opened> dirItem = Examine(dirFd);
  if (!dirItem || !(dirItem->Where == volume.Id)) {
    if (dirFd >= 0) ::close(dirFd);
    return false;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
  if (!dir) {
    ::close(dirFd);
    return false;
  }
  while (const dirent* d = ::readdir(dir.get())) {
    const QByteArray name(d->d_name);
    if (name == "." || name == "..") continue;
    // Each item is opened only to name it (which does nothing to a pipe or a device)
    // and its kind read from that descriptor.
    Closer item{::openat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    std::optional<Opened> opened = Examine(item.fd);
    if (!opened) continue;  // gone since the folder was read
    // A link is followed to its target (its own path, with no link left in it), and
    // taken only when what is opened there lies on the volume.
    if (S_ISLNK(opened->Mode)) {
      const std::optional<QByteArray> target = RealPath(ChildPath(*real, name));
      if (!target) continue;
      ::close(item.fd);
      item.fd = ::open(target->constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      const std::optional<QByteArray> where = PathOfDescriptor(item.fd);
      opened = Examine(item.fd);
      if (!opened || !where || !Within(*where, volume.Root)) continue;
    }
    const bool isFolder = S_ISDIR(opened->Mode);
    if ((!isFolder && !S_ISREG(opened->Mode)) || (wanted && !wanted(name, isFolder))) continue;
    if (!(opened->Where == volume.Id)) continue;  // another file system mounted inside the volume
    // Only a regular file is opened for reading, through the descriptor that was
    // checked. A file the user may not read is still listed (its length unknown).
    const Closer content{isFolder ? -1 : Reopen(item.fd, O_RDONLY | O_NONBLOCK)};
    FolderEntry entry;
    entry.Name = name;
    entry.Facts.Folder = isFolder;
    entry.Facts.RegularFile = !isFolder;
    entry.Facts.Modified = opened->Modified;
    entry.File = content.fd;
    if (!each(entry)) break;
  }
  return true;
}

QByteArray ChildPath(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace Platform
