#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "updater/core/Services.h"
#include "updater/win32/BackgroundStep.h"

namespace Flashwell::Win32 {

// Where tests stand in for the device: Flush flushes the written file (default
// FlushFileBuffers); AfterFlush runs between the flush and the read-back.
struct CopyHooks {
  std::function<BOOL(HANDLE)> Flush = {};
  std::function<void(const std::wstring& copy)> AfterFlush = {};
};

// Writes the image onto the volume with write-through as a new file named
// kUnverifiedCopyName (one of that name already there is never overwritten), flushes it to
// the device, reads it back, compares it with the source and then renames it to the
// image's own name (an item of that name is never replaced). The copy stays open
// meanwhile, so no one else can remove, rename or replace it. A failed or differing copy
// is removed through its own handle: the file written, on the volume it was written on,
// and nothing that has its name now.
class Win32Copier : public Copier {
 public:
  void Start(const std::string& source, const std::string& volume, StepDone done) override;

  // The copy itself, on the calling thread.
  static StepResult CopyVerified(const std::wstring& source, const std::wstring& volume, const CopyHooks& hooks = {});

 private:
  BackgroundStep step_;
};

}  // namespace Flashwell::Win32
