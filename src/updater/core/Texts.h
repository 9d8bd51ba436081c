#pragma once

#include "platform/IsolatedText.h"

#include <string>
#include <vector>

// The wizard's designed texts and its messages. Line breaks are the platform's line end,
// passed in ("\n" on Linux, "\r\n" on Windows); nothing else differs between platforms.
namespace Flashwell {

// Every text from outside (a file's or an item's name, a path) in the messages below is set
// apart from their words, as every program's messages set it.
using Platform::IsolatedUtf8;

// Designed headings and texts of the pages, by control name ("Header0", "Label0", ...,
// "Label2b" is empty). Empty for a name without a designed text.
std::string PageText(const std::string& control, const std::string& eol);

std::string NotFoundMessage(const std::string& eol);
// The old firmware is still on the device; reason: why, in the system's words (empty when
// the system gave none).
std::string NotDeletedMessage(const std::string& reason, const std::string& eol);
// The chosen image cannot be a firmware image; problem names the file and says why.
std::string BadImageMessage(const std::string& problem, const std::string& eol);
// Why a file whose name does not end in ".bin" (in any letter case) is not taken for a
// firmware image (for BadImageMessage).
std::string NotFirmwareNameProblem(const std::string& imageName);
// Why an image that was changed after it was chosen is not copied (for BadImageMessage): what
// would be copied is no longer what was read and shown.
std::string ChangedProblem(const std::string& imageName);
// Why an image that lies on the device itself cannot be used (for BadImageMessage): the
// device is emptied before the copy, which would delete it.
std::string OnDeviceProblem(const std::string& imageName);
std::string CopyErrorMessage(const std::string& reason, const std::string& eol);
std::string NotCopiedMessage(const std::string& eol);
// The copy is on the device, but other items appeared beside it while it ran (they are
// left as they are). names: those items.
std::string OtherItemsMessage(const std::vector<std::string>& names, const std::string& eol);
// The device holds items beside what the step expects (the old firmware on page 1, nothing
// on page 2); they are left as they are. names: those items.
std::string ForeignItemsMessage(const std::vector<std::string>& names, const std::string& eol);
// Why an image does not fit on the device (for BadImageMessage): it needs more than room
// bytes, the volume's free space together with what the old firmware takes.
std::string TooLargeProblem(const std::string& imageName, unsigned long long needed, unsigned long long room);
// Why an image cannot go onto a device whose file system cannot hold its name (for
// BadImageMessage); what: what in the name that file system does not allow.
std::string NameNotHeldProblem(const std::string& imageName, const std::string& what);
// Label4's text once the image is on the device: the designed one, or, where the read-back
// could not get past the computer's cache of the device (cacheOnly), one that says so.
std::string UpdatedText(bool cacheOnly, const std::string& eol);
std::string EjectFailureMessage(const std::string& deviceName, const std::string& reason, const std::string& eol);
// The device is still mounted at path, but another volume is mounted over it at cover, so it
// cannot be ejected; it must not be disconnected yet.
std::string CoveredMessage(const std::string& deviceName, const std::string& path, const std::string& cover,
                           const std::string& eol);
// The window cannot close while the copy or the eject runs: it has to end first.
std::string StillCopyingMessage(const std::string& deviceName, const std::string& eol);
std::string StillEjectingMessage(const std::string& deviceName, const std::string& eol);
// A later start found Flashwell running, but the running one did not come to the front.
std::string NotAnsweringMessage(const std::string& eol);
// A failure inside a step that has no message of its own.
std::string StepErrorMessage(const std::string& reason);

// "Update to FW Version: " followed by the version.
std::string VersionText(const std::string& version);
std::string FoundHeading(const std::string& deviceName);     // "<model> Found!"
std::string EjectedHeading(const std::string& deviceName);   // "<model> Ejected"

inline constexpr const char* kWindowTitle = "Ondravel Firmware Updater";
inline constexpr const char* kNextCaption = "Next>";
inline constexpr const char* kDoneCaption = "DONE!";

}  // namespace Flashwell
