/*
 * Builds every text the wizard shows: fixed page texts looked up by control name, and messages
 * assembled from reasons, sizes, model names and the names and paths of files and mounts. Line
 * ends arrive as eol so each front end gets its own, and file names and paths pass through
 * IsolatedUtf8 before being set into a sentence.
 */
#include "updater/core/Texts.h"

namespace Flashwell {

std::string PageText(const std::string& control, const std::string& eol) {
  // Two line ends make the blank line between a step's heading and its instructions.
  const std::string two = eol + eol;
  if (control == "Header0") return "Start";
  if (control == "Header1") return "Oriven Found!";
  if (control == "Header2") return "Ready to Update";
  if (control == "Header3") return "Updating...";
  if (control == "Header4") return "Firmware Updated!";
  if (control == "Header5") return "Oriven Ejected";
  if (control == "Label0")
    return "Step 1:" + two +
           "With the ORIVEN or SELVRA powered off, plug the USB cable into the Device and the other end into "
           "this computer. " +
           eol + "Press and hold the center button and press the power button until you see the Firmware update screen.";
  if (control == "Label1") return "Step 2:" + two + "Click Next> to grab the new Firmware file.";
  if (control == "Label2a") return "Step 3:";
  if (control == "Label2c") return "Press Next> to update the Firmware.";
  if (control == "Label3") return "Please wait..." + eol;
  if (control == "Label4")
    return "Step 4:" + two + "Press Next> To Eject the Ondravel Device." + eol + "(This may take a moment...)";
  if (control == "Label5")
    return "ALL DONE!" + two +
           "Power-cycle your device and go to Settings/Service to check the Firmware version. " + eol +
           "If your device gets stuck in Firmware Update Mode, run this Updater again." + eol;
  // Any other name, Label2b among them, gets empty text, so those labels start blank.
  return std::string();
}

std::string NotFoundMessage(const std::string& eol) {
  const std::string two = eol + eol;
  return "QV Device Not Found!" + two +
         "Is your Ondravel Device connected to the computer with a USB cable and in Firmware Update Mode?" + two +
         "Your Device should show a Blue Screen with the words 'USB FW updater' at the top.";
}

std::string NotDeletedMessage(const std::string& reason, const std::string& eol) {
  // An empty reason gives a plea to try again instead of an "Error:" line.
  return "Old Firmware file could not be Deleted." + eol + eol + (reason.empty() ? "Please try again." : "Error: " + reason);
}

std::string BadImageMessage(const std::string& problem, const std::string& eol) {
  return "Firmware file cannot be used!" + eol + eol + problem;
}

std::string NotFirmwareNameProblem(const std::string& imageName) {
  return IsolatedUtf8(imageName) + " is not a firmware file: the name of a firmware file ends in \".bin\".";
}

std::string ChangedProblem(const std::string& imageName) {
  return IsolatedUtf8(imageName) +
         " was changed after it was chosen, so it may no longer hold the firmware version shown. Please choose it "
         "again.";
}

std::string OnDeviceProblem(const std::string& imageName) {
  return IsolatedUtf8(imageName) +
         " lies on the device itself, and the device is emptied before the update. Please copy it to the computer "
         "first and choose the copy.";
}

std::string CopyErrorMessage(const std::string& reason, const std::string& eol) {
  return "Error Copying File!" + eol + eol + "Error: " + reason;
}

std::string NotCopiedMessage(const std::string& eol) {
  return "Firmware did not copy." + eol + eol + "Please try again.";
}

namespace {
std::string ListOf(const std::vector<std::string>& names) {
  // At most five names are shown; seven names give the first five followed by " and 2 more".
  constexpr std::size_t kShown = 5;
  std::string list;
  // Names are separated by ", " and each is isolated, so a name holding commas or right-to-left
  // text stays one item.
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) list += (i ? ", " : "") + IsolatedUtf8(names[i]);
  if (names.size() > kShown) list += " and " + std::to_string(names.size() - kShown) + " more";
  return list;
}
}  // namespace

std::string OtherItemsMessage(const std::vector<std::string>& names, const std::string& eol) {
  // The heading tells the user the copy itself succeeded and only the other items stand in the
  // way; ForeignItemsMessage below says the same without the copy.
  return "Firmware copied, but other items are on the device too:" + eol + ListOf(names) + eol + eol +
         "They were not deleted. Please remove them and try again.";
}

std::string ForeignItemsMessage(const std::vector<std::string>& names, const std::string& eol) {
  return "Other items are on the device:" + eol + ListOf(names) + eol + eol +
         "They were not deleted. Please remove them and try again.";
}

std::string TooLargeProblem(const std::string& imageName, unsigned long long needed, unsigned long long room) {
  // Both sizes are printed as plain decimal byte counts, with no unit conversion.
  return IsolatedUtf8(imageName) + " needs " + std::to_string(needed) + " bytes on the device, which has room for " +
         std::to_string(room) + " bytes.";
}

std::string NameNotHeldProblem(const std::string& imageName, const std::string& what) {
  return IsolatedUtf8(imageName) + " cannot be copied to the device under this name: its file system does not allow " + what +
         " in a file name. Please rename the file and choose it again.";
}

std::string UpdatedText(bool cacheOnly, const std::string& eol) {
  // step is "Step 4:" plus one eol, while Label4 begins "Step 4:" plus two, so the substring
  // starts at the second eol and the note lands where the blank line was.
  const std::string text = PageText("Label4", eol), step = "Step 4:" + eol;
  if (!cacheOnly) return text;
  // The note takes the place of the blank line below the step.
  return step + "(Copy checked only as far as this computer's cache.)" + text.substr(step.size());
}

std::string EjectFailureMessage(const std::string& deviceName, const std::string& reason, const std::string& eol) {
  const std::string two = eol + eol;
  return "Unable to Eject " + deviceName + "!" + two + "Error: " + reason + two + "Please disconnect your " +
         deviceName + ", ignoring any error messages on your computer.";
}

std::string CoveredMessage(const std::string& deviceName, const std::string& path, const std::string& cover,
                           const std::string& eol) {
  const std::string two = eol + eol;
  // Both the device's mount point and the one covering it are isolated, as they are paths shown
  // inside a sentence.
  return "Unable to Eject " + deviceName + "!" + two + "The " + deviceName + " is still mounted at " + IsolatedUtf8(path) +
         ", but another volume is mounted over it at " + IsolatedUtf8(cover) + "." + two +
         "Please unmount that volume, then press Next> again. Do not disconnect your " + deviceName +
         " while it is mounted.";
}

std::string StillCopyingMessage(const std::string& deviceName, const std::string& eol) {
  const std::string two = eol + eol;
  // The message tells the user that disconnecting the device ends a copy that hangs, and that the
  // update can then be restarted.
  return "The Firmware is still being copied to your " + deviceName + "." + two +
         "Flashwell can be closed once the copy has ended. If it does not end, disconnect your " + deviceName +
         ": the copy then fails, and the update can be started again.";
}

std::string StillEjectingMessage(const std::string& deviceName, const std::string& eol) {
  const std::string two = eol + eol;
  return "Your " + deviceName + " is still being ejected." + two +
         "Flashwell can be closed once the eject has ended. If it does not end, disconnect your " + deviceName +
         ".";
}

std::string NotAnsweringMessage(const std::string& eol) {
  const std::string two = eol + eol;
  return "Flashwell is already running, but it does not answer." + two +
         "It may be waiting for the device. Disconnect the device, or end the other Flashwell, and then start "
         "Flashwell again.";
}

// Gives a bare reason the same "Error: " prefix the longer messages use.
std::string StepErrorMessage(const std::string& reason) { return "Error: " + reason; }

std::string VersionText(const std::string& version) { return "Update to FW Version: " + version; }
std::string FoundHeading(const std::string& deviceName) { return deviceName + " Found!"; }
std::string EjectedHeading(const std::string& deviceName) { return deviceName + " Ejected"; }

}  // namespace Flashwell
