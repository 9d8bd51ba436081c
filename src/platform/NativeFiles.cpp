#include "platform/NativeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace Platform {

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
  const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = qt_error_string(path.isEmpty() ? ENOENT : errno);
    return false;
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

std::optional<std::vector<FolderEntry>> ListFolder(const QByteArray& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(folder.isEmpty() ? nullptr : ::opendir(folder.constData()), ::closedir);
  if (!dir) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* d = ::readdir(dir.get())) {
    const QByteArray name(d->d_name);
    if (name == "." || name == "..") continue;
    FolderEntry e;
    e.Name = name;
    // An item gone since the folder was read, or a link that leads nowhere, has no facts.
    const std::optional<FileFacts> facts = FactsOf(ChildPath(folder, name));
    if (!facts) continue;
    e.Facts = *facts;
    entries.push_back(std::move(e));
  }
  return entries;
}

QByteArray ChildPath(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace Platform
