/*
 * Supplies the system's disk information as a newly made LsblkDiskInfo, one per call.
 */
#include "platform/DiskInfo.h"

#include "platform/LsblkDiskInfo.h"

namespace Platform {

std::shared_ptr<DiskInfo> SystemDiskInfo() { return std::make_shared<LsblkDiskInfo>(); }

}  // namespace Platform
