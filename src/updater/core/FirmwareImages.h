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

// The name under which a copy of the image lies on the device until it has been read back
// and found equal to the image; only then is it renamed to the image's own name. Whatever
// lies there under this name is what an interrupted copy of Flashwell left (the device was
// pulled out, or the program ended): never a firmware image and never the user's. It does
// not end in ".bin", so that the device never takes it for firmware.
inline constexpr const char* kUnverifiedCopyName = "Flashwell-copy.unverified";

// True when the file name's last four characters, in upper case, are ".BIN".
bool HasFirmwareExtension(std::string_view fileName);

// What keeps a FAT, exFAT or NTFS file system, as Windows writes them, from holding a file of
// this name, in words for the user: the characters " * / : < > ? \ | that it holds (each in
// quotes), control characters, a dot or a space at its end, joined by "and"; empty when such
// a file system can hold the name.
std::string WindowsNameProblem(std::string_view fileName);

// The last component of a path ('/' and, for Windows paths, '\' separate components).
std::string FileNameOf(std::string_view path);

}  // namespace Flashwell
