#pragma once

#include <functional>
#include <string>

// The services the wizard's steps need from the front end and the platform, each a small
// interface so that tests can answer it. Plain C++ without Qt.
namespace Flashwell {

// Outcome of a copy or an eject.
struct StepResult {
  enum class Kind {
    Ok,        // done (for a copy: written, flushed, read back and equal to the source)
    Failed,    // the operation failed; Reason says why
    Mismatch,  // copy only: written, but what was read back differs from the source
  };
  Kind Outcome = Kind::Ok;
  std::string Reason;  // shown after "Error: "; empty on success
  int Code = 0;        // the system's error number or the eject program's exit code

  bool ok() const { return Outcome == Kind::Ok; }
};

using StepDone = std::function<void(const StepResult&)>;

// Copies the firmware image onto the device volume, in the background.
// Start returns at once; the copy runs on another thread. The copy is written as a new file
// named kUnverifiedCopyName in the volume's top folder, flushed to the device, read back
// and compared byte for byte with the source, and only then renamed to the source's own
// file name (never replacing an item of that name) and done called with Ok. So a copy that
// the device's removal interrupts leaves nothing on the device under a name that the device
// or the user could take for an image, and a restarted wizard knows it as its own. A failed
// or mismatching copy removes its partial or bad file before reporting, as far as the
// volume can still be reached. done is called exactly once, on the user-interface thread (the thread that
// called Start). Destroying the copier while a copy runs waits for the copy to end (and
// calls no done after that), so the program never ends with a partial image on the device.
class Copier {
 public:
  virtual ~Copier() = default;
  virtual void Start(const std::string& source, const std::string& volume, StepDone done) = 0;
};

// Ejects the device volume (unmounts it and, where the system can, powers the device
// off), in the background, with the same threading rules as Copier. The program is run
// with an argument list, never through a command interpreter. A failure gives Failed
// with the system's or program's message as Reason.
class Ejector {
 public:
  virtual ~Ejector() = default;
  virtual void Start(const std::string& volume, StepDone done) = 0;
};

// Modal dialogs. Both return only when the user has answered.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box with one OK button.
  virtual void Message(const std::string& text) = 0;
  // The open-file dialog for a firmware image, offering files with the given extension
  // (".bin"; typeName is the file type's name, "binary/QV_FW"). Empty when cancelled.
  virtual std::string OpenFirmware(const std::string& typeName, const std::string& extension) = 0;
};

// The keyboard's state at the time of the question.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool ShiftKey() = 0;
};

// The program's resources folder (where the firmware images shipped with it lie).
class Resources {
 public:
  virtual ~Resources() = default;
  // Path of the item called name in the resources folder, whether or not it exists.
  virtual std::string Child(const std::string& name) = 0;
};

// The wizard window as the steps see it. The front end builds the window from the
// layout table (Window1Layout) and changes it only through these calls.
class WizardView {
 public:
  virtual ~WizardView() = default;
  virtual void ShowPage(int page) = 0;                                       // 0..5
  virtual void SetText(const std::string& control, const std::string& text) = 0;  // a label, by name
  virtual void SetProgressVisible(const std::string& bar, bool visible) = 0;  // "ProgressBar1"/"ProgressBar2"
  virtual void SetWaitCursor(bool wait) = 0;
  virtual void SetButtonEnabled(bool enabled) = 0;
  virtual void SetButtonCaption(const std::string& caption) = 0;
  virtual void StopTimer() = 0;  // switches Timer1 off for good
  virtual void Quit(int exitCode) = 0;
};

}  // namespace Flashwell
