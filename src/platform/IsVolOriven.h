#pragma once

#include "platform/DiskInfo.h"
#include "platform/Volume.h"

#include <optional>

namespace Globals {

// The device test: asks disks about volume and accepts it when the answer has a
// "Protocol:" line valued USB and every "Device Location:" and "Removable Media:"
// line present is valued External and Removable (values compared ignoring case).
// index is the volume's position in the list of mounted volumes; it only appears
// in the debug log. Runs the disk query to its end; writes its steps to the debug
// log; touches no shared state, so it may run on any thread.
std::optional<Platform::Volume> IsVolOriven(int index, const Platform::Volume& volume,
                                            Platform::DiskInfo& disks);

}  // namespace Globals
