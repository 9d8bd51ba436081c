/*
 * Finds a device volume waiting for a firmware update by scanning the mounted volumes through
 * VolumeSource and testing each top-level listing with the predicates here. HoldsOnlyAnImage rules
 * out what HoldsOnlyOldFirmware accepts, so a lone firmware.bin only ever counts as old firmware.
 * The scan is bracketed by BeginScan and EndScan on every exit, and the chosen volume's label is
 * read again afterwards to fill in the result.
 */
#include "updater/core/FindDevice.h"

#include "updater/core/FirmwareImages.h"
#include "updater/core/LabelTable.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace Flashwell {

bool HoldsOnlyOldFirmware(VolumeSource& volumes, const std::string& volume, const std::vector<std::string>& names) {
  constexpr std::string_view kOldFirmware = "firmware.bin";
  // Only the listed name is lowered, which works because kOldFirmware is all lower case; the
  // four-iterator std::equal also compares lengths, so "Firmware.BIN" passes and
  // "firmware.bin.old" does not.
  return names.size() == 1 &&
         std::equal(names.front().begin(), names.front().end(), kOldFirmware.begin(), kOldFirmware.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }) &&
         !volumes.IsFolder(volume, names.front());
}

bool IsUnverifiedCopy(VolumeSource& volumes, const std::string& volume, const std::string& name) {
  return name == kUnverifiedCopyName && !volumes.IsFolder(volume, name);
}

bool HoldsOnlyAnImage(VolumeSource& volumes, const std::string& volume, const std::vector<std::string>& names) {
  return names.size() == 1 && HasFirmwareExtension(names.front()) && !HoldsOnlyOldFirmware(volumes, volume, names) &&
         !volumes.IsFolder(volume, names.front());
}

bool HoldsOnlyInterruptedUpdate(VolumeSource& volumes, const std::string& volume,
                                const std::vector<std::string>& names) {
  // An empty listing counts here, so a blank volume becomes a candidate only when FindDevice finds
  // its label in the table.
  return names.empty() || (names.size() == 1 && IsUnverifiedCopy(volumes, volume, names.front())) ||
         HoldsOnlyAnImage(volumes, volume, names);
}

DeviceSearch FindDevice(VolumeSource& volumes) {
  DeviceSearch search;
  std::string candidate;
  volumes.BeginScan();
  try {
    // Volume 0 is the start-up volume and is never examined; the count is asked anew each round.
    for (int i = 1; i < volumes.VolumeCount(); ++i) {
      const std::string volume = volumes.VolumePath(i);
      if (volume.empty()) continue;  // gone meanwhile
      try {
        const std::vector<std::string> names = volumes.TopLevelNames(volume);
        if (HoldsOnlyOldFirmware(volumes, volume, names) ||
            (HoldsOnlyInterruptedUpdate(volumes, volume, names) && !DeviceNameForLabel(volumes.VolumeLabel(volume)).empty())) {
          candidate = volume;
          break;
        }
      } catch (const IOError&) {
        // unreadable: skipped like a volume that fails the test
      }
    }
  } catch (...) {
    // Closes the scan before rethrowing anything the inner handler lets through, such as an error
    // from VolumeCount or VolumePath.
    volumes.EndScan();
    throw;
  }
  volumes.EndScan();
  if (candidate.empty()) return search;
  search.Candidate = true;
  // If the label read here is unlisted, Candidate stays true while DeviceName and Volume stay
  // empty, as for a lone firmware.bin on a volume with an unknown label.
  search.DeviceName = DeviceNameForLabel(volumes.VolumeLabel(candidate));
  if (!search.DeviceName.empty()) search.Volume = candidate;
  return search;
}

}  // namespace Flashwell
