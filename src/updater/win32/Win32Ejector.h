#pragma once

#include <string>

#include "updater/core/Services.h"
#include "updater/win32/BackgroundStep.h"

namespace Flashwell::Win32 {

// Ejects a volume the way the system's "safely remove" does for a single volume: locks it,
// dismounts it, allows removal of its medium and ejects the medium. Needs no elevation.
class Win32Ejector : public Ejector {
 public:
  void Start(const std::string& volume, StepDone done) override;

  // The eject itself, on the calling thread.
  static StepResult Eject(const std::wstring& volume);
  // The device name to open for the volume that holds path ("\\.\M:", or the volume's
  // GUID name for a volume mounted in a folder); empty when there is none.
  static std::wstring DeviceOf(const std::wstring& path);

 private:
  BackgroundStep step_;
};

}  // namespace Flashwell::Win32
