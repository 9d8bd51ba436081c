#pragma once

#include <string_view>

namespace Flashwell {

// True for the name of a folder that an operating system keeps for itself at the root of
// a removable volume, on its own, for its bookkeeping: Windows' "System Volume Information"
// (on every FAT and exFAT volume it mounts), a Linux desktop's trash ".Trash-<user id>"
// (made by the file manager when something on the volume is moved to the trash) and
// "lost+found" (made by the ext file systems' own tools). Such a folder is not the user's
// item on the device: it is not counted, never deleted or moved and never named to the
// user. Only these exact names count, and only for a real folder (the platform's listing
// tells: not a file, not a link); every other item, hidden and system items too, counts.
bool IsSystemFolderName(std::string_view name);

}  // namespace Flashwell
