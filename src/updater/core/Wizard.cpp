#include "updater/core/Wizard.h"

#include "updater/core/ChosenImage.h"
#include "updater/core/FindDevice.h"
#include "updater/core/FirmwareImages.h"
#include "updater/core/LabelTable.h"
#include "updater/core/ReadHeader.h"
#include "updater/core/Texts.h"

#include <algorithm>
#include <cctype>

namespace Flashwell {
namespace {
constexpr int kLastPage = 5;

bool SameName(const std::string& a, const std::string& b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}
}  // namespace

Wizard::Wizard(WizardServices services) : s_(std::move(services)), alive_(std::make_shared<bool>(true)) {}

Wizard::~Wizard() { *alive_ = false; }

void Wizard::Next() {
  if (busy_) return;  // a copy or an eject is running
  try {
    switch (page_) {
      case 0: FindStep(); break;
      case 1: ChooseAndCleanStep(); break;
      case 2: CopyStep(); break;
      case 3: VerifyStep(); break;  // after items appeared beside the copy
      case 4: EjectStep(); break;
      case 5: s_.View->Quit(0); break;
      default: break;
    }
  } catch (const std::exception& e) {
    if (busy_) Finish(page_ == 4 ? "ProgressBar2" : "ProgressBar1");
    s_.Ask->Message(StepErrorMessage(e.what()));
  }
}

void Wizard::TimerTick() {
  if (!timerOn_ || busy_) return;
  try {
    Detect();
  } catch (const std::exception&) {
    return;  // the next tick tries again
  }
  if (!vol_.empty()) SetPage(1);
}

bool Wizard::CancelClose() {
  if (!busy_) return false;
  s_.Ask->Message(page_ == 4 ? StillEjectingMessage(deviceName_, s_.LineEnd)
                             : StillCopyingMessage(deviceName_, s_.LineEnd));
  return true;
}

void Wizard::Detect() {
  const DeviceSearch search = FindDevice(*s_.Volumes);
  if (search.Candidate) deviceName_ = search.DeviceName;
  vol_ = search.Volume;
  identity_ = vol_.empty() ? std::string() : s_.Volumes->VolumeIdentity(vol_);
  if (identity_.empty()) vol_.clear();  // gone meanwhile
  if (!vol_.empty()) {
    s_.View->SetText("Header1", FoundHeading(deviceName_));
    s_.View->SetText("Header5", EjectedHeading(deviceName_));
  }
}

// The device recognised earlier, looked at again: the same file system at its place, a
// listed label and a top folder that can be read. Gives its top-level items; nothing when
// the volume is no longer the device.
std::optional<std::vector<std::string>> Wizard::DeviceItems() {
  if (vol_.empty() || s_.Volumes->VolumeIdentity(vol_) != identity_ ||
      DeviceNameForLabel(s_.Volumes->VolumeLabel(vol_)).empty())
    return std::nullopt;
  try {
    return s_.Volumes->TopLevelNames(vol_);
  } catch (const IOError&) {
    return std::nullopt;  // unreadable now: not the device as it was
  }
}

void Wizard::DeviceGone() {
  vol_.clear();
  s_.Ask->Message(NotFoundMessage(s_.LineEnd));
  SetPage(0);
}

// The chosen image cannot be used: it is not taken again without asking. problem: why,
// for the user; empty for a refusal without a message.
void Wizard::Refuse(const std::string& problem) {
  refused_.insert(newFWFile_);
  image_.reset();
  if (!problem.empty()) s_.Ask->Message(BadImageMessage(problem, s_.LineEnd));
}

// The image fits on the device once the items named gone (the old firmware, an unverified
// copy) are deleted; refuses it otherwise.
bool Wizard::Fits(unsigned long long imageSize, const std::vector<std::string>& gone) {
  const VolumeFiles::Space space = s_.Volumes->FreeSpace(vol_);
  const unsigned long long unit = std::max<unsigned long long>(space.Unit, 1);
  const auto whole = [unit](unsigned long long n) { return (n + unit - 1) / unit * unit; };
  const unsigned long long needed = whole(imageSize);
  unsigned long long room = space.Available;
  for (const std::string& name : gone) room += whole(s_.Volumes->ItemSize(vol_, name));
  if (needed <= room) return true;
  Refuse(TooLargeProblem(FileNameOf(newFWFile_), needed, room));
  return false;
}

void Wizard::FindStep() {
  Detect();
  if (vol_.empty()) {
    s_.Ask->Message(NotFoundMessage(s_.LineEnd));
    return;
  }
  SetPage(page_ + 1);
}

void Wizard::ChooseAndCleanStep() {
  if (timerOn_) {
    timerOn_ = false;
    s_.View->StopTimer();
  }
  const bool shift = s_.Keys->ShiftKey();
  if (!shift && !deviceName_.empty()) {
    const std::string builtIn = FirmwareImageName(deviceName_);
    if (!builtIn.empty()) newFWFile_ = s_.Resource->Child(builtIn);
  }
  // Shift always asks, and so does an image refused before.
  if (shift || refused_.count(newFWFile_) || newFWFile_.empty() || !s_.Volumes->FileExists(newFWFile_))
    newFWFile_ = s_.Ask->OpenFirmware(kFirmwareTypeName, kFirmwareExtension);
  if (newFWFile_.empty() || !s_.Volumes->FileExists(newFWFile_)) {
    SetPage(0);
    return;
  }
  const std::string name = FileNameOf(newFWFile_);
  if (!HasFirmwareExtension(name)) {
    Refuse(NotFirmwareNameProblem(name));
    return;
  }
  // Held open from here on, before anything is deleted: what is checked and copied is this
  // file as it is read now, whatever becomes of the paths that lead to it.
  std::shared_ptr<OpenImage> held;
  try {
    held = s_.Copy->Open(newFWFile_);
  } catch (const IOError& e) {
    Refuse(UnreadableProblem(name, e.what()));
    return;
  }
  const FirmwareCheck image = CheckFirmware(*held);
  if (!image.Problem.empty()) {
    Refuse(image.Problem);
    return;
  }
  image_ = std::make_shared<ChosenImage>(std::move(held), image.Size, image.Prints);
  // An image on the device itself (however a path reaches the file held) would be deleted
  // with the old firmware, and then nothing could be copied.
  if (!identity_.empty() && s_.Volumes->FileLiesOn(image_->HeldPath(), identity_)) {
    Refuse(OnDeviceProblem(name));
    return;
  }

  // Only the old firmware seen at recognition and Flashwell's own unverified copy (what an
  // interrupted copy left) are deleted, and only while the volume holds nothing else; a
  // volume that holds nothing (an update interrupted after the delete) needs no clean-up.
  const auto items = DeviceItems();
  if (!items) {
    DeviceGone();
    return;
  }
  if (HoldsOnlyAnImage(*s_.Volumes, vol_, *items)) {
    refused_.erase(newFWFile_);
    s_.View->SetText("Label2b", VersionText(image.Version));
    CheckStep(items->front(), page_);
    return;
  }
  std::vector<std::string> others, oldFirmware;
  for (const std::string& name : *items)
    if (!IsUnverifiedCopy(*s_.Volumes, vol_, name))
      (HoldsOnlyOldFirmware(*s_.Volumes, vol_, {name}) ? oldFirmware : others).push_back(name);
  if (!others.empty() || oldFirmware.size() > 1) {
    s_.Ask->Message(ForeignItemsMessage(others.empty() ? oldFirmware : others, s_.LineEnd));
    return;
  }
  // The copy could be written but never given the image's name.
  if (s_.Volumes->TakesOnlyWindowsNames(vol_)) {
    if (const std::string what = WindowsNameProblem(name); !what.empty()) {
      Refuse(NameNotHeldProblem(name, what));
      return;
    }
  }
  if (!Fits(image.Size, *items)) return;
  refused_.erase(newFWFile_);
  s_.View->SetText("Label2b", VersionText(image.Version));
  if (Emptied(*items)) SetPage(page_ + 1);
}

// Deletes the items (the old firmware, Flashwell's unverified copy) and tells whether the
// volume is empty then; says so, and why where the system tells, when it is not.
bool Wizard::Emptied(const std::vector<std::string>& items) {
  std::string why;
  for (const std::string& name : items)
    if (!s_.Volumes->RemoveTopLevelItem(vol_, name, &why)) {
      s_.Ask->Message(NotDeletedMessage(why, s_.LineEnd));
      return false;
    }
  if (s_.Volumes->TopLevelNames(vol_).empty()) return true;
  s_.Ask->Message(NotDeletedMessage(std::string(), s_.LineEnd));
  return false;
}

void Wizard::CopyStep() {
  // The image may have changed since page 1: one that cannot be used goes back to the choice.
  const FirmwareCheck image = image_ ? CheckFirmware(*image_) : FirmwareCheck{};
  if (!image_ || !image.Problem.empty()) {
    Refuse(image.Problem);
    SetPage(1);
    return;
  }
  const auto items = DeviceItems();
  if (!items) {
    DeviceGone();
    return;
  }
  if (HoldsOnlyAnImage(*s_.Volumes, vol_, *items)) {
    CheckStep(items->front(), page_);
    return;
  }
  // Nothing may lie there but Flashwell's own unverified copy, left by a copy that the device's
  // removal interrupted: that one goes, unasked.
  std::vector<std::string> others = *items;
  std::erase_if(others, [this](const std::string& name) { return IsUnverifiedCopy(*s_.Volumes, vol_, name); });
  if (!others.empty()) {
    s_.Ask->Message(ForeignItemsMessage(others, s_.LineEnd));
    return;
  }
  if (!Fits(image.Size, *items)) {
    SetPage(1);
    return;
  }
  if (!items->empty() && !Emptied(*items)) return;
  SetPage(3);
  Begin("ProgressBar1");
  std::weak_ptr<bool> alive = alive_;
  s_.Copy->Start(image_, vol_, [this, alive](const StepResult& r) {
    if (const auto a = alive.lock(); a && *a) CopyDone(r);
  });
}

// The volume holds one image alone: the image chosen, copied there by an update that reached
// the device, when it is equal to it byte for byte. It is read back from the device (page 3
// shows meanwhile) and never deleted: equal, the update is done; else it is named, left
// alone, and the wizard goes back to the page it came from.
void Wizard::CheckStep(const std::string& name, int from) {
  SetPage(3);
  Begin("ProgressBar1");
  std::weak_ptr<bool> alive = alive_;
  s_.Copy->Check(image_, vol_, name, [this, alive, name, from](const StepResult& r) {
    if (const auto a = alive.lock(); a && *a) CheckDone(r, name, from);
  });
}

void Wizard::CheckDone(const StepResult& result, const std::string& name, int from) {
  if (result.ok()) {
    s_.View->SetText("Label4", UpdatedText(result.CacheOnly, s_.LineEnd));
  } else {
    s_.Ask->Message(result.Outcome == StepResult::Kind::Mismatch ? ForeignItemsMessage({name}, s_.LineEnd)
                                                                 : StepErrorMessage(result.Reason));
  }
  Finish("ProgressBar1");
  SetPage(result.ok() ? 4 : from);
}

// A failed copy left nothing on the device (the copier removes what it wrote), or, where the
// device was gone meanwhile, its unverified copy, which Next on page 2 deletes: page 2,
// where Next copies again.
void Wizard::CopyDone(const StepResult& result) {
  int next = page_;
  try {
    if (result.Outcome == StepResult::Kind::Failed) {
      s_.Ask->Message(CopyErrorMessage(result.Reason, s_.LineEnd));
      next = 2;
    } else if (result.Outcome == StepResult::Kind::Mismatch) {
      s_.Ask->Message(NotCopiedMessage(s_.LineEnd));
      next = 2;
    } else {
      s_.View->SetText("Label4", UpdatedText(result.CacheOnly, s_.LineEnd));
      next = Verify();
    }
  } catch (const std::exception& e) {
    s_.Ask->Message(StepErrorMessage(e.what()));
  }
  Finish("ProgressBar1");
  if (next != page_) SetPage(next);
}

// The fresh image must be the volume's only item. Whatever else is there now was put there
// by someone else while the copy ran: it stays, and the user is told. Gives the page to go
// on with: 4 when the image is alone, 3 when other items are beside it (Next looks again
// once they are removed), 2 when the image is not there (Next copies again), 0 when the
// volume is no longer the device.
int Wizard::Verify() {
  const auto names = DeviceItems();
  if (!names) {
    vol_.clear();
    s_.Ask->Message(NotFoundMessage(s_.LineEnd));
    return 0;
  }
  const std::string image = FileNameOf(newFWFile_);
  const bool ignoreCase = s_.Volumes->IgnoresCase(vol_);
  bool found = false;
  std::vector<std::string> others;
  for (const std::string& name : *names) {
    if (SameName(name, image, ignoreCase))
      found = true;
    else
      others.push_back(name);
  }
  if (!found) {
    s_.Ask->Message(NotCopiedMessage(s_.LineEnd));
    return 2;
  }
  if (!others.empty()) {
    s_.Ask->Message(OtherItemsMessage(others, s_.LineEnd));
    return 3;
  }
  return 4;
}

void Wizard::VerifyStep() {
  const int next = Verify();
  if (next != page_) SetPage(next);
}

// Where the device's file system is mounted now: at vol_ while it is still there, else at
// the first other place; empty when it is mounted nowhere.
std::string Wizard::MountOfDevice() {
  if (!vol_.empty() && s_.Volumes->VolumeIdentity(vol_) == identity_) return vol_;
  std::string found;
  s_.Volumes->BeginScan();
  for (int i = 0; i < s_.Volumes->VolumeCount() && found.empty(); ++i) {
    const std::string volume = s_.Volumes->VolumePath(i);
    if (!volume.empty() && s_.Volumes->VolumeIdentity(volume) == identity_) found = volume;
  }
  s_.Volumes->EndScan();
  return found;
}

// The device's file system mounted where it cannot be reached, under another volume: the
// message that says where. Empty when there is no such mount.
std::string Wizard::CoveredDeviceMessage() {
  const VolumeFiles::CoveredMount covered = s_.Volumes->CoveredMountOf(identity_);
  return covered.Path.empty() ? std::string() : CoveredMessage(deviceName_, covered.Path, covered.Cover, s_.LineEnd);
}

void Wizard::EjectStep() {
  // Only a mount of the device's own file system is ejected: whatever is mounted at its
  // old place now is another volume.
  const std::string target = MountOfDevice();
  if (target.empty()) {
    std::string message = CoveredDeviceMessage();
    if (message.empty()) message = EjectFailureMessage(deviceName_, "The device is no longer mounted.", s_.LineEnd);
    s_.Ask->Message(message);
    return;
  }
  Begin("ProgressBar2");
  std::weak_ptr<bool> alive = alive_;
  s_.Eject->Start(target, [this, alive](const StepResult& r) {
    if (const auto a = alive.lock(); a && *a) EjectDone(r);
  });
}

void Wizard::EjectDone(const StepResult& result) {
  // Ejected only when no mount of the device is left, wherever it was mounted, a mount
  // hidden under another volume included.
  std::string message = result.ok() ? std::string() : EjectFailureMessage(deviceName_, result.Reason, s_.LineEnd);
  if (message.empty()) {
    if (const std::string left = MountOfDevice(); !left.empty())
      message = EjectFailureMessage(deviceName_, "The device is still mounted at " + left + ".", s_.LineEnd);
    else
      message = CoveredDeviceMessage();
  }
  const bool ejected = message.empty();
  if (!ejected) s_.Ask->Message(message);
  Finish("ProgressBar2");
  if (ejected) {
    s_.View->SetButtonCaption(kDoneCaption);
    SetPage(page_ + 1);
  }
}

void Wizard::SetPage(int page) {
  page_ = std::clamp(page, 0, kLastPage);
  // The image is held from its choice to the verified copy, and let go when the wizard starts
  // over: the program keeps no file of the user's open for longer.
  if (page_ == 0 || page_ >= 4) image_.reset();
  s_.View->ShowPage(page_);
}

void Wizard::Begin(const char* bar) {
  s_.View->SetProgressVisible(bar, true);
  s_.View->SetWaitCursor(true);
  s_.View->SetButtonEnabled(false);
  busy_ = true;
}

void Wizard::Finish(const char* bar) {
  busy_ = false;
  s_.View->SetWaitCursor(false);
  s_.View->SetProgressVisible(bar, false);
  s_.View->SetButtonEnabled(true);
}

}  // namespace Flashwell
