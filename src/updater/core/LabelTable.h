#pragma once

#include <string>
#include <string_view>

namespace Flashwell {

// The labels that a device volume in firmware-update mode carries, and the model each
// names: "ZVR Update" Selvra, "ZVR-Update" Selvra-SD, "ZUVA Update" and "Oriven AVS"
// Oriven. The label is compared whole and exactly; any other label gives empty.
std::string DeviceNameForLabel(std::string_view label);

struct LabelEntry {
  const char* Label;
  const char* DeviceName;
};
inline constexpr LabelEntry kLabelTable[] = {
    {"ZVR Update", "Selvra"},
    {"ZVR-Update", "Selvra-SD"},
    {"ZUVA Update", "Oriven"},
    {"Oriven AVS", "Oriven"},
};

}  // namespace Flashwell
