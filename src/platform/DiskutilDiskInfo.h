#pragma once

#include "platform/DiskInfo.h"

namespace Platform {

// macOS disk information: "diskutil info" with the mount point as its own argument
// already prints the lines the device test reads. Built on macOS only.
class DiskutilDiskInfo : public DiskInfo {
 public:
  CommandResult Info(const Volume& volume) override {
    return RunProcess(QStringLiteral("/usr/sbin/diskutil"), {QStringLiteral("info"), volume.MountPoint});
  }
};

}  // namespace Platform
