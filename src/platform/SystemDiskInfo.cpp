#include "platform/DiskInfo.h"

#ifdef Q_OS_MACOS
#include "platform/DiskutilDiskInfo.h"
#else
#include "platform/LsblkDiskInfo.h"
#endif

namespace Platform {

std::shared_ptr<DiskInfo> SystemDiskInfo() {
#ifdef Q_OS_MACOS
  return std::make_shared<DiskutilDiskInfo>();
#else
  return std::make_shared<LsblkDiskInfo>();
#endif
}

}  // namespace Platform
