#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
  // Ok of a copy or a check only: the read-back could not get past the computer's cache of the
  // device (a file system served by a program that reads the device through that cache, on a
  // device this user may not open), so it shows that the image reached that cache, not the
  // medium.
  bool CacheOnly = false;

  bool ok() const { return Outcome == Kind::Ok; }
};

using StepDone = std::function<void(const StepResult&)>;

// The firmware image the user chose, held open from its choice until the wizard lets it go.
// Everything the wizard checks and the copy writes is read from this open file, so that
// deleting or replacing a name that leads to it (the device's old firmware among them, reached
// through another view of the device) changes nothing of what is copied.
class OpenImage {
 public:
  explicit OpenImage(std::string path) : path_(std::move(path)) {}
  virtual ~OpenImage() = default;
  OpenImage(const OpenImage&) = delete;
  OpenImage& operator=(const OpenImage&) = delete;
  // The path it was opened by (UTF-8); its last component is the name the copy is given.
  const std::string& Path() const { return path_; }
  // A path that leads to the very file held open, whatever has become of the paths that led
  // to it (on Linux its descriptor's entry under /proc/self/fd); else the path it was opened by.
  virtual std::string HeldPath() const { return path_; }
  // Reads up to size bytes from offset; fewer only at the end of the file. Throws IOError.
  // Safe to call from the copy's thread.
  virtual std::size_t Read(std::uint64_t offset, char* buffer, std::size_t size) const = 0;

 private:
  std::string path_;
};

// Copies the firmware image onto the device volume, in the background.
// Start returns at once; the copy runs on another thread. The copy is written as a new file
// named kUnverifiedCopyName in the volume's top folder from the open image, flushed to the
// device, read back and compared byte for byte with the image, and only then renamed to the
// image's own file name and done called with Ok (on Linux only once the renamed entry is
// flushed too). An item of the image's name is never replaced, but where the file system
// cannot refuse an existing name on the rename itself (the platform's copier says where, and
// what holds there). So a copy that the device's removal interrupts leaves nothing on the
// device under a name that the device or the user could take for an image, and a restarted
// wizard knows it as its own. A failed or mismatching copy removes its partial or bad file
// before reporting, as far as the volume can still be reached. done is called exactly once,
// on the user-interface thread (the thread that called Start). Destroying the copier while a
// copy runs waits for the copy to end (and calls no done after that), so the program never
// ends with a partial image on the device.
class Copier {
 public:
  virtual ~Copier() = default;
  // Opens the image at path (UTF-8) for reading, so that no one can take it away from the
  // copy. Throws IOError with the system's reason when it cannot.
  virtual std::shared_ptr<OpenImage> Open(const std::string& path) = 0;
  virtual void Start(std::shared_ptr<const OpenImage> image, const std::string& volume, StepDone done) = 0;
  // Reads the file name in the volume's top folder back from the device, as the copy's
  // read-back does, and compares it with the image, with the same threading rules as Start:
  // Ok when the two are equal byte for byte (an update that reached the device), Mismatch
  // when they differ or name is no file (which is never waited for), Failed when it cannot be
  // read. Writes and removes nothing.
  virtual void Check(std::shared_ptr<const OpenImage> image, const std::string& volume, const std::string& name,
                     StepDone done) = 0;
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
