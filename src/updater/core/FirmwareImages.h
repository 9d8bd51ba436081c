#pragma once

#include <string>
#include <string_view>

namespace Flashwell {

// File name of the firmware image shipped in the resources folder for a model;
// empty for a model outside the table.
std::string FirmwareImageName(std::string_view deviceName);

// The firmware file type offered by the open dialog.
inline constexpr const char* kFirmwareTypeName = "binary/QV_FW";
inline constexpr const char* kFirmwareExtension = ".bin";

// True when the file name's last four characters, in upper case, are ".BIN".
bool HasFirmwareExtension(std::string_view fileName);

// The last component of a path ('/' and, for Windows paths, '\' separate components).
std::string FileNameOf(std::string_view path);

}  // namespace Flashwell
