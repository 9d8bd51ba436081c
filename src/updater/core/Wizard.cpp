#include "updater/core/Wizard.h"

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
      case 4: EjectStep(); break;
      case 5: s_.View->Quit(0); break;
      default: break;  // page 3: nothing to do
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

// The device recognised earlier passes the whole device test again: the same file system
// at its place, a listed label, and the top-level items the step expects. Gives those
// items; nothing when the volume is no longer the device as the wizard left it.
std::optional<std::vector<std::string>> Wizard::StillTheDevice(Holds expected) {
  if (vol_.empty() || s_.Volumes->VolumeIdentity(vol_) != identity_ ||
      DeviceNameForLabel(s_.Volumes->VolumeLabel(vol_)).empty())
    return std::nullopt;
  try {
    std::vector<std::string> names = s_.Volumes->TopLevelNames(vol_);
    if (expected == Holds::Anything || (expected == Holds::Nothing && names.empty()) ||
        (expected == Holds::OldFirmwareOnly && HoldsOnlyOldFirmware(names)))
      return names;
  } catch (const IOError&) {
    // unreadable now: not the device as it was
  }
  return std::nullopt;
}

void Wizard::DeviceGone() {
  vol_.clear();
  s_.Ask->Message(NotFoundMessage(s_.LineEnd));
  SetPage(0);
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
  if (!s_.Keys->ShiftKey() && !deviceName_.empty()) {
    const std::string builtIn = FirmwareImageName(deviceName_);
    if (!builtIn.empty()) newFWFile_ = s_.Resource->Child(builtIn);
  }
  if (newFWFile_.empty() || !s_.Volumes->FileExists(newFWFile_))
    newFWFile_ = s_.Ask->OpenFirmware(kFirmwareTypeName, kFirmwareExtension);
  if (newFWFile_.empty() || !s_.Volumes->FileExists(newFWFile_)) {
    SetPage(0);
    return;
  }
  if (!HasFirmwareExtension(FileNameOf(newFWFile_))) return;
  const FirmwareCheck image = CheckFirmware(newFWFile_);
  if (!image.Problem.empty()) {
    s_.Ask->Message(BadImageMessage(image.Problem, s_.LineEnd));
    return;
  }
  s_.View->SetText("Label2b", VersionText(image.Version));

  // Only the old firmware seen at recognition is deleted, and only while the volume still
  // holds nothing else.
  const auto old = StillTheDevice(Holds::OldFirmwareOnly);
  if (!old) {
    DeviceGone();
    return;
  }
  s_.Volumes->RemoveTopLevelItem(vol_, old->front());
  if (s_.Volumes->TopLevelNames(vol_).empty())
    SetPage(page_ + 1);
  else
    s_.Ask->Message(NotDeletedMessage(s_.LineEnd));
}

void Wizard::CopyStep() {
  // The image may have changed since page 1: an empty one is never written.
  if (const FirmwareCheck image = CheckFirmware(newFWFile_); !image.Problem.empty()) {
    s_.Ask->Message(BadImageMessage(image.Problem, s_.LineEnd));
    return;
  }
  if (!StillTheDevice(Holds::Nothing)) {
    DeviceGone();
    return;
  }
  SetPage(3);
  s_.View->SetProgressVisible("ProgressBar1", true);
  s_.View->SetWaitCursor(true);
  s_.View->SetButtonEnabled(false);
  busy_ = true;
  std::weak_ptr<bool> alive = alive_;
  s_.Copy->Start(newFWFile_, vol_, [this, alive](const StepResult& r) {
    if (const auto a = alive.lock(); a && *a) CopyDone(r);
  });
}

void Wizard::CopyDone(const StepResult& result) {
  bool copied = false;
  try {
    if (result.Outcome == StepResult::Kind::Failed) {
      s_.Ask->Message(CopyErrorMessage(result.Reason, s_.LineEnd));
    } else if (result.Outcome == StepResult::Kind::Mismatch) {
      s_.Ask->Message(NotCopiedMessage(s_.LineEnd));
    } else if (const auto names = StillTheDevice(Holds::Anything); !names) {
      Finish("ProgressBar1");
      DeviceGone();
      return;
    } else {
      // The fresh image must be the volume's only item. Whatever else is there now was
      // put there by someone else while the copy ran: it stays, and the user is told.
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
      copied = found && others.empty();
      if (!found)
        s_.Ask->Message(NotCopiedMessage(s_.LineEnd));
      else if (!others.empty())
        s_.Ask->Message(OtherItemsMessage(others, s_.LineEnd));
    }
  } catch (const std::exception& e) {
    s_.Ask->Message(StepErrorMessage(e.what()));
  }
  Finish("ProgressBar1");
  if (copied) SetPage(page_ + 1);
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

void Wizard::EjectStep() {
  // Only a mount of the device's own file system is ejected: whatever is mounted at its
  // old place now is another volume.
  const std::string target = MountOfDevice();
  if (target.empty()) {
    s_.Ask->Message(EjectFailureMessage(deviceName_, "The device is no longer mounted.", s_.LineEnd));
    return;
  }
  s_.View->SetProgressVisible("ProgressBar2", true);
  s_.View->SetWaitCursor(true);
  s_.View->SetButtonEnabled(false);
  busy_ = true;
  std::weak_ptr<bool> alive = alive_;
  s_.Eject->Start(target, [this, alive](const StepResult& r) {
    if (const auto a = alive.lock(); a && *a) EjectDone(r);
  });
}

void Wizard::EjectDone(const StepResult& result) {
  // Ejected only when no mount of the device is left, wherever it was mounted.
  std::string reason = result.Reason;
  bool ejected = result.ok();
  if (const std::string left = ejected ? MountOfDevice() : std::string(); !left.empty()) {
    ejected = false;
    reason = "The device is still mounted at " + left + ".";
  }
  if (!ejected) s_.Ask->Message(EjectFailureMessage(deviceName_, reason, s_.LineEnd));
  Finish("ProgressBar2");
  if (ejected) {
    s_.View->SetButtonCaption(kDoneCaption);
    SetPage(page_ + 1);
  }
}

void Wizard::SetPage(int page) {
  page_ = std::clamp(page, 0, kLastPage);
  s_.View->ShowPage(page_);
}

void Wizard::Finish(const char* bar) {
  busy_ = false;
  s_.View->SetWaitCursor(false);
  s_.View->SetProgressVisible(bar, false);
  s_.View->SetButtonEnabled(true);
}

}  // namespace Flashwell
