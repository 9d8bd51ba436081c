#include "platform/VolumeSource.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>

namespace Platform {
namespace {

class StorageVolumeSource : public VolumeSource {
 public:
  QList<Volume> MountedVolumes() const override {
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
