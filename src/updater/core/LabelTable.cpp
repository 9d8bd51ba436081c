/*
 * Maps a volume label to a model name by searching kLabelTable.
 */
#include "updater/core/LabelTable.h"

namespace Flashwell {

// The first exact match in table order wins.
std::string DeviceNameForLabel(std::string_view label) {
  for (const LabelEntry& e : kLabelTable)
    if (label == e.Label) return e.DeviceName;
  return std::string();
}

}  // namespace Flashwell
