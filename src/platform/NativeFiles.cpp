#include "platform/NativeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

std::optional<std::vector<FolderEntry>> ListFolder(const QByteArray& folder, const QByteArray& volume) {
  const std::optional<QByteArray> root = RealPath(volume);
  const std::optional<QByteArray> real = RealPath(folder);
  if (!root || !real || !Within(*real, *root)) return std::nullopt;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
  if (!dir) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* d = ::readdir(dir.get())) {
    const QByteArray name(d->d_name);
    if (name == "." || name == "..") continue;
    const QByteArray path = ChildPath(folder, name);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) continue;  // gone since the folder was read
    if (S_ISLNK(st.st_mode)) {
      const std::optional<QByteArray> target = RealPath(path);
      if (!target || !Within(*target, *root)) continue;
    }
    const std::optional<FileFacts> facts = FactsOf(path);
    if (!facts) continue;
    entries.push_back({name, *facts});
  }
  return entries;
}

QByteArray ChildPath(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace Platform
