#pragma once

#include <windows.h>

#include <string>

#include "updater/core/Services.h"

namespace Flashwell::Win32 {

// Message boxes and the open dialog, owned by the wizard window.
class Win32Dialogs : public Dialogs {
 public:
  explicit Win32Dialogs(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  void Message(const std::string& text) override;
  // GetOpenFileNameW offering the firmware file type's files ("binary/QV_FW (*.bin)").
  std::string OpenFirmware(const std::string& typeName, const std::string& extension) override;

 private:
  HWND owner_;
};

class Win32Keyboard : public Keyboard {
 public:
  bool ShiftKey() override;
};

// The "Resources" folder beside Flashwell.exe.
class Win32Resources : public Resources {
 public:
  std::string Child(const std::string& name) override;
  static std::wstring Folder();
};

}  // namespace Flashwell::Win32
