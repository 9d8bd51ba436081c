#pragma once

#include "updater/core/Services.h"
#include "updater/core/Volumes.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Flashwell {

// What the wizard needs from its surroundings. Nothing is owned.
struct WizardServices {
  WizardView* View = nullptr;
  VolumeFiles* Volumes = nullptr;
  Copier* Copy = nullptr;
  Ejector* Eject = nullptr;
  Dialogs* Ask = nullptr;
  Keyboard* Keys = nullptr;
  Resources* Resource = nullptr;
  std::string LineEnd = "\n";
};

// The six-page update wizard's steps: page 0 finds the device, page 1 chooses the image
// and empties the volume, page 2 copies and verifies (page 3 shows meanwhile), page 4
// ejects, page 5 ends the program. The page shown is the wizard's state; only Next and
// TimerTick change it. While a copy or an eject runs the button is disabled and Next
// does nothing.
//
// On the device the wizard deletes only what it saw there when it recognised the device
// (the old "firmware.bin") and what Flashwell itself wrote there (an unverified copy that an
// interrupted copy left), and never anything the user put there. Each click that
// deletes or writes first repeats the device test: the same file system as at
// recognition, a listed label and a readable top folder; a volume that fails it counts as
// not found. Items beside what the step expects (page 1: the old firmware or nothing;
// page 2: nothing but an unverified copy) are named to the user and left alone, and the page stays, so that Next
// tries again once they are gone.
//
// The chosen image is opened before anything is deleted, and what is checked and copied is
// that open file (Copier::Open), as it was when page 1 read it and showed its version
// (ChosenImage), until the copy is verified or the wizard starts over; an image changed
// meanwhile is refused.
//
// No state after the old firmware is gone is a dead end: an image that does not fit, whose
// name the device's file system cannot hold, or that lies on the device itself, is refused
// before anything is deleted; a failed copy goes back to page 2, where Next copies
// again; after items appeared beside the copy, Next on page 3 checks the volume again; an
// image refused on page 2 goes back to page 1 for another choice; and a restarted wizard
// recognises by its label a volume that holds nothing, or only the unverified copy of a copy
// that the device's removal interrupted, and finishes the update. A volume that holds one
// image alone, equal byte for byte to the image chosen (read back from the device on page 1
// or 2, in the same or a restarted wizard), is an update that reached the device: it is
// finished without a copy. The user is never asked to remove what Flashwell wrote. Shift on
// page 1 always asks for the image, and an image once refused is asked for again before it
// is taken.
class Wizard {
 public:
  explicit Wizard(WizardServices services);
  ~Wizard();
  Wizard(const Wizard&) = delete;
  Wizard& operator=(const Wizard&) = delete;

  // The click on "Next>" (PushButton1's action).
  void Next();
  // One tick of Timer1 (every 1000 ms until Next is clicked on page 1).
  void TimerTick();
  // The user asks to close the window: true keeps it open. A copy or an eject that runs
  // cannot be stopped (a device that stopped answering holds it), and a closed window
  // would leave the program running where no one can reach it: while one runs the window
  // stays, and the user is told why. Otherwise it closes at once, without a question.
  bool CancelClose();

  int Page() const { return page_; }
  bool Busy() const { return busy_; }
  bool TimerRunning() const { return timerOn_; }
  // The shared state: device volume (Vol and IOVol are one path here), image, model.
  const std::string& Vol() const { return vol_; }
  const std::string& NewFWFile() const { return newFWFile_; }
  const std::string& DeviceName() const { return deviceName_; }

 private:
  void Detect();
  std::optional<std::vector<std::string>> DeviceItems();
  void DeviceGone();
  void Refuse(const std::string& problem);
  bool Fits(unsigned long long imageSize, const std::vector<std::string>& gone);
  bool Emptied(const std::vector<std::string>& items);
  std::string MountOfDevice();
  std::string CoveredDeviceMessage();
  void FindStep();
  void ChooseAndCleanStep();
  void CopyStep();
  void CopyDone(const StepResult& result);
  void CheckStep(const std::string& name, int from);
  void CheckDone(const StepResult& result, const std::string& name, int from);
  int Verify();
  void VerifyStep();
  void EjectStep();
  void EjectDone(const StepResult& result);
  void SetPage(int page);
  void Begin(const char* bar);
  void Finish(const char* bar);
  std::string Eol2() const { return s_.LineEnd + s_.LineEnd; }

  WizardServices s_;
  int page_ = 0;
  bool busy_ = false;
  bool timerOn_ = true;
  std::string vol_;
  std::string identity_;  // the file system found at vol_ when the device was recognised
  std::string newFWFile_;
  // newFWFile_ as page 1 read it, open from page 1's checks to the verified copy
  std::shared_ptr<OpenImage> image_;
  std::set<std::string> refused_;  // images refused so far: taken again only when asked for
  std::string deviceName_;
  std::shared_ptr<bool> alive_;  // false once the wizard is gone: late callbacks do nothing
};

}  // namespace Flashwell
