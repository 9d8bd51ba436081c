#pragma once

#include "platform/RunProcess.h"
#include "platform/Volume.h"

#include <memory>

namespace Platform {

// The operating system's disk information about one mounted volume, as text lines
// "Key: value". The device test reads three of them:
//   "Protocol: USB"                     how the disk is attached (absent when unknown)
//   "Device Location: External"         or "Internal"
//   "Removable Media: Removable"        or "Fixed"
// A volume that has no disk behind it (a memory, network or overlay file system)
// gives a non-zero exit code. Implementations are called from a worker thread.
class DiskInfo {
 public:
  virtual ~DiskInfo() = default;
  virtual CommandResult Info(const Volume& volume) = 0;
};

// The real disk information of this system.
std::shared_ptr<DiskInfo> SystemDiskInfo();

}  // namespace Platform
