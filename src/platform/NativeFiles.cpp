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
// The path of what descriptor fd has open, as the system names it.
std::optional<QByteArray> PathOfDescriptor(int fd) {
  return RealPath("/proc/self/fd/" + QByteArray::number(fd));
}
}  // namespace

bool OpenForReading(QFile& file, const QByteArray& path, QString* error, const QByteArray& volume) {
  if (HoldsNul(path, error)) return false;
  int fd = -1;
  if (!volume.isEmpty()) {
    fd = OpenOnVolume(path, volume, error);
    if (fd < 0) return false;
  } else {
    // What is not a file is not opened at all where the name already tells (opening
    // a device may do something); the descriptor is checked again below.
    struct stat st {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
      return Fail(error, qt_error_string(path.isEmpty() ? ENOENT : errno));
    if (!S_ISREG(st.st_mode)) return Fail(error, NotAFile(st.st_mode));
    fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(error, qt_error_string(errno));
  }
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

int OpenOnVolume(const QByteArray& path, const QByteArray& volume, QString* error) {
  const auto refuse = [error](const QString& reason) {
    Fail(error, reason);
    return -1;
  };
  const QString offVolume = QStringLiteral("it does not lie on the device.");
  const QString otherVolume = QStringLiteral("it lies on another volume mounted inside the device.");
  const std::optional<QByteArray> root = RealPath(volume);
  struct stat rootSt {};
  if (!root || ::stat(root->constData(), &rootSt) != 0) return refuse(QStringLiteral("the device is gone."));
  // The item as it is now, every link resolved: it must be on the volume before
  // anything of it is opened.
  const std::optional<QByteArray> real = RealPath(path);
  if (!real) return refuse(qt_error_string(ENOENT));
  if (!Within(*real, *root)) return refuse(offVolume);
  struct stat st {};
  if (::stat(real->constData(), &st) != 0) return refuse(qt_error_string(errno));
  if (st.st_dev != rootSt.st_dev) return refuse(otherVolume);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return refuse(NotAFile(st.st_mode));
  // Opened without following a link that has taken the item's place since, and
  // without waiting; then what was really opened is checked once more.
  const int fd = ::open(real->constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int reason = errno;
    return refuse(reason == ELOOP ? QStringLiteral("it was replaced by a link.") : qt_error_string(reason));
  }
  QString reason;
  const std::optional<QByteArray> opened = PathOfDescriptor(fd);
  if (::fstat(fd, &st) != 0)
    reason = qt_error_string(errno);
  else if (!opened || !Within(*opened, *root))
    reason = offVolume;
  else if (st.st_dev != rootSt.st_dev)
    reason = otherVolume;
  else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    reason = NotAFile(st.st_mode);
  if (reason.isEmpty()) return fd;
  ::close(fd);
  return refuse(reason);
}

FileIdentity IdentityOf(int fd, const QByteArray& volume) {
  FileIdentity id;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return id;
  id.Known = true;
  id.Device = st.st_dev;
  id.Inode = st.st_ino;
  id.Where = PathOfDescriptor(fd).value_or(QByteArray());
  if (!volume.isEmpty()) id.Volume = RealPath(volume).value_or(volume);
  return id;
}

namespace {
// Closes a descriptor when it goes out of scope.
struct Closer {
  int fd;
  ~Closer() {
    if (fd >= 0) ::close(fd);
  }
};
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
  if (!identity.Volume.isEmpty()) {
    // From the device volume's own top folder down, no link followed on the way.
    const Closer root{::open(identity.Volume.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    struct stat rootSt {};
    if (root.fd < 0 || ::fstat(root.fd, &rootSt) != 0 || quint64(rootSt.st_dev) != identity.Device)
      return refuse(QStringLiteral("the device is gone."));
    // Where the file was found, which may differ from the name it was opened by (a
    // link of the device's own that led to it is not followed again).
    const QByteArray top = identity.Volume.endsWith('/') ? identity.Volume : identity.Volume + '/';
    if (!identity.Where.startsWith(top)) return refuse(QStringLiteral("it does not lie on the device."));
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
    const std::optional<QByteArray> real = identity.Volume.isEmpty() ? RealPath(path) : std::nullopt;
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

QByteArray PathFromArgument(const QByteArray& argument) {
  if (argument.startsWith("file:///")) return QByteArray::fromPercentEncoding(argument.mid(7));
  return Absolute(argument);
}

namespace {
// Where an opened item lies: its file system and the mount it was reached through.
struct Place {
  dev_t Device = 0;
  std::optional<quint64> Mount;  // where the system tells it
  bool operator==(const Place& o) const { return Device == o.Device && (!Mount || !o.Mount || *Mount == *o.Mount); }
};
// What the descriptor fd has open: its kind and modification time, and where it lies.
struct Opened {
  mode_t Mode = 0;
  QDateTime Modified;
  Place Where;
};
std::optional<Opened> Examine(int fd) {
  struct statx sx {};
  if (fd < 0 || ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MTIME | STATX_MNT_ID, &sx) != 0)
    return std::nullopt;
  Opened o;
  o.Mode = sx.stx_mode;
  o.Modified = QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_mtime.tv_sec) * 1000 + sx.stx_mtime.tv_nsec / 1000000);
  o.Where.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  if (sx.stx_mask & STATX_MNT_ID) o.Where.Mount = sx.stx_mnt_id;
  return o;
}
}  // namespace

bool ListFolder(const QByteArray& folder, const QByteArray& volume, const FolderFilter& wanted,
                const std::function<bool(const FolderEntry&)>& each) {
  const std::optional<QByteArray> root = RealPath(volume);
  const std::optional<QByteArray> real = RealPath(folder);
  if (!root || !real || !Within(*real, *root)) return false;
  const Closer rootFd{::open(root->constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  const std::optional<Opened> rootItem = Examine(rootFd.fd);
  // The folder as it resolved: on the volume's own file system, or not listed at all.
  const int dirFd = ::open(real->constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const std::optional<Opened> dirItem = Examine(dirFd);
  if (!rootItem || !dirItem || !(dirItem->Where == rootItem->Where)) {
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
    struct stat st {};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since the folder was read
    // A link is opened at its target, the target's own path with no link left in it.
    std::optional<QByteArray> target;
    if (S_ISLNK(st.st_mode)) {
      target = RealPath(ChildPath(*real, name));
      if (!target || !Within(*target, *root) || ::stat(target->constData(), &st) != 0) continue;
    }
    const bool isFolder = S_ISDIR(st.st_mode);
    if ((!isFolder && !S_ISREG(st.st_mode)) || (wanted && !wanted(name, isFolder))) continue;
    const auto open = [&](int flags) {
      flags |= O_NOFOLLOW | O_CLOEXEC;
      return target ? ::open(target->constData(), flags) : ::openat(dirFd, name.constData(), flags);
    };
    Closer item{open(isFolder ? O_PATH | O_DIRECTORY : O_RDONLY | O_NONBLOCK)};
    // A file the user may not read is still listed (its length unknown): it is
    // checked through a descriptor that only names it.
    const bool unreadable = !isFolder && item.fd < 0 && (errno == EACCES || errno == EPERM);
    if (unreadable) item.fd = open(O_PATH);
    // What was opened is what counts: still of its kind, and on the volume's own file system.
    const std::optional<Opened> opened = Examine(item.fd);
    if (!opened || (opened->Mode & S_IFMT) != (st.st_mode & S_IFMT) || !(opened->Where == rootItem->Where)) continue;
    FolderEntry entry;
    entry.Name = name;
    entry.Facts.Folder = isFolder;
    entry.Facts.RegularFile = !isFolder;
    entry.Facts.Modified = opened->Modified;
    entry.File = isFolder || unreadable ? -1 : item.fd;
    if (!each(entry)) break;
  }
  return true;
}

QByteArray ChildPath(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace Platform
