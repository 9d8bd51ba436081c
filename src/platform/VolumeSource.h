#pragma once

#include "platform/Volume.h"

#include <QList>
#include <memory>

namespace Platform {

// The list of mounted volumes. Index 0 is the start-up volume (the root file
// system); the others follow in the system's order. Implementations are called
// from a worker thread.
class VolumeSource {
 public:
  virtual ~VolumeSource() = default;
  virtual QList<Volume> MountedVolumes() const = 0;
};

// The real list, from QStorageInfo, without the system's pseudo file systems.
std::shared_ptr<VolumeSource> SystemVolumeSource();

// True for file systems that hold no user files: the kernel's views (proc, sysfs,
// cgroups, ...), memory file systems and container or package layers.
bool IsPseudoFileSystem(const QString& fileSystemType, const QString& mountPoint);

// The volume's name as the editor shows it: the last component of its mount point.
QString VolumeName(const QString& mountPoint);

}  // namespace Platform
