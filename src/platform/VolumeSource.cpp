#include "platform/VolumeSource.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>

#include <mutex>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace Platform {
namespace {

// Reads the mount table again only after it has changed: on Linux the kernel marks
// the open mount table with POLLPRI once after each change, so an unchanged table
// costs one poll() instead of a walk over every mount.
class StorageVolumeSource : public VolumeSource {
 public:
  StorageVolumeSource() {
#ifdef Q_OS_LINUX
    mountTable_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
#endif
  }
  ~StorageVolumeSource() override {
#ifdef Q_OS_LINUX
    if (mountTable_ >= 0) ::close(mountTable_);
#endif
  }
  StorageVolumeSource(const StorageVolumeSource&) = delete;
  StorageVolumeSource& operator=(const StorageVolumeSource&) = delete;

  QList<Volume> MountedVolumes() const override {
    std::lock_guard lock(mutex_);
    // Poll before reading, so that a change during the read is seen next time.
    if (MountTableChanged() || !haveList_) {
      list_ = ReadVolumes();
      haveList_ = true;
    }
    return list_;
  }

 private:
  bool MountTableChanged() const {
#ifdef Q_OS_LINUX
    if (mountTable_ < 0) return true;
    pollfd table{mountTable_, POLLPRI, 0};
    return ::poll(&table, 1, 0) != 0;  // a change, or an error: read again
#else
    return true;
#endif
  }

  static QList<Volume> ReadVolumes() {
    QList<Volume> volumes;
    const QString root = QStorageInfo::root().rootPath();
    volumes << MakeVolume(QStorageInfo::root());
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
      if (!s.isValid() || s.rootPath() == root) continue;
      if (IsPseudoFileSystem(QString::fromUtf8(s.fileSystemType()), s.rootPath())) continue;
      volumes << MakeVolume(s);
    }
    return volumes;
  }

 private:
  static Volume MakeVolume(const QStorageInfo& s) {
    Volume v;
    v.MountPoint = QDir::cleanPath(s.rootPath());
    v.Name = VolumeName(v.MountPoint);
    v.DisplayName = s.name().isEmpty() ? v.Name : s.name();
    return v;
  }

  int mountTable_ = -1;
  mutable std::mutex mutex_;
  mutable bool haveList_ = false;
  mutable QList<Volume> list_;
};

}  // namespace

std::shared_ptr<VolumeSource> SystemVolumeSource() { return std::make_shared<StorageVolumeSource>(); }

bool IsPseudoFileSystem(const QString& fileSystemType, const QString& mountPoint) {
  static const QSet<QString> pseudo = {
      "autofs",   "binfmt_misc", "bpf",     "cgroup",   "cgroup2",  "configfs", "debugfs",
      "devpts",   "devtmpfs",    "efivarfs", "fusectl", "hugetlbfs", "mqueue",  "nsfs",
      "overlay",  "proc",        "pstore",  "ramfs",    "rpc_pipefs", "securityfs", "selinuxfs",
      "squashfs", "sysfs",       "tmpfs",   "tracefs",
  };
  if (pseudo.contains(fileSystemType)) return true;
  for (const char* system : {"/proc", "/sys", "/dev"}) {
    const QString prefix = QLatin1String(system);
    if (mountPoint == prefix || mountPoint.startsWith(prefix + '/')) return true;
  }
  return false;
}

QString VolumeName(const QString& mountPoint) {
  const QString clean = QDir::cleanPath(mountPoint);
  const qsizetype slash = clean.lastIndexOf('/');
  const QString last = slash < 0 ? clean : clean.mid(slash + 1);
  return last.isEmpty() ? clean : last;
}

}  // namespace Platform
