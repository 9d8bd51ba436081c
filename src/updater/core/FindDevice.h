#pragma once

#include "updater/core/Volumes.h"

#include <string>
#include <vector>

namespace Flashwell {

struct DeviceSearch {
  std::string Volume;      // the device volume's path; empty when none was found
  bool Candidate = false;  // a volume held only "firmware.bin", or what an interrupted update
                           // leaves (its label decided)
  std::string DeviceName;  // the model from the candidate's label; empty for an unlisted one
};

// True when a volume's top folder, as listed (names), is that of a device in
// firmware-update mode: exactly one item, a file named "firmware.bin" in any mix of letter
// case (a FAT volume may show "FIRMWARE.BIN"). A folder of that name is no firmware.
bool HoldsOnlyOldFirmware(VolumeSource& volumes, const std::string& volume, const std::vector<std::string>& names);

// True when the item name in a volume's top folder is Flashwell's own unverified copy: a
// file (not a folder) named kUnverifiedCopyName.
bool IsUnverifiedCopy(VolumeSource& volumes, const std::string& volume, const std::string& name);

// True when a volume's top folder, as listed, holds one firmware image alone, which may be the
// image an update copied there: a file (not a folder) whose name ends in ".bin", other than
// "firmware.bin" (HoldsOnlyOldFirmware).
bool HoldsOnlyAnImage(VolumeSource& volumes, const std::string& volume, const std::vector<std::string>& names);

// True when a volume's top folder, as listed, holds nothing but what an update interrupted
// after the old firmware was deleted leaves: nothing at all, Flashwell's own unverified copy
// alone, or an image alone (HoldsOnlyAnImage: the update may have reached the device, which
// the wizard tells by reading it back).
bool HoldsOnlyInterruptedUpdate(VolumeSource& volumes, const std::string& volume,
                                const std::vector<std::string>& names);

// Looks for the device volume in firmware-update mode: the first volume after volume 0
// whose top folder holds only "firmware.bin" (HoldsOnlyOldFirmware), or holds only what an
// interrupted update leaves (HoldsOnlyInterruptedUpdate) and carries a label of the label
// table, so that the user can finish the update. Such a volume with another label is no
// candidate. A volume that cannot be listed, or vanished, is skipped. Only the first such
// volume is taken: its label decides the model, and an unlisted label means no device (no
// further volume is tried).
DeviceSearch FindDevice(VolumeSource& volumes);

}  // namespace Flashwell
