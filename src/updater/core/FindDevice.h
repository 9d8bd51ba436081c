#pragma once

#include "updater/core/Volumes.h"

#include <string>

namespace Flashwell {

struct DeviceSearch {
  std::string Volume;      // the device volume's path; empty when none was found
  bool Candidate = false;  // a volume held only "firmware.bin" (its label decided)
  std::string DeviceName;  // the model from the candidate's label; empty for an unlisted one
};

// Looks for the device volume in firmware-update mode: the first volume after volume 0
// whose top folder holds exactly one item, "firmware.bin". A volume that cannot be
// listed, or vanished, is skipped. Only the first such volume is taken: its label
// decides the model, and an unlisted label means no device (no further volume is tried).
DeviceSearch FindDevice(VolumeSource& volumes);

}  // namespace Flashwell
