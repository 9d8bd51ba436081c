#pragma once

#include <string>

#include "updater/core/Services.h"
#include "updater/win32/BackgroundStep.h"

namespace Flashwell::Win32 {

// Writes the image onto the volume with write-through, flushes it to the device, reads it
// back and compares it with the source. A failed or differing copy removes its file.
class Win32Copier : public Copier {
 public:
  void Start(const std::string& source, const std::string& volume, StepDone done) override;

  // The copy itself, on the calling thread.
  static StepResult CopyVerified(const std::wstring& source, const std::wstring& volume);

 private:
  BackgroundStep step_;
};

}  // namespace Flashwell::Win32
