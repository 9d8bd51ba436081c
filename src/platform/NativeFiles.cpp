#include "platform/NativeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

QString DisplayText(const QByteArray& path) { return QString::fromUtf8(path); }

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

bool OpenForReading(QFile& file, const QByteArray& path, QString* error) {
  int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  int reason = path.isEmpty() ? ENOENT : errno;
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // a folder opens, but is no file to read
    ::close(fd);
    fd = -1;
    reason = EISDIR;
  }
  if (fd < 0) {
    if (error) *error = qt_error_string(reason);
    return false;
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (error) *error = file.errorString();
    return false;
  }
  return true;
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
// Closes a descriptor when it goes out of scope.
struct Closer {
  int fd;
  ~Closer() {
    if (fd >= 0) ::close(fd);
  }
};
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
