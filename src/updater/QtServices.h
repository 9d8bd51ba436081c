#pragma once

#include "updater/core/Services.h"

namespace Flashwell {

// The message box and open dialog through the platform layer's dialogs (which tests fake).
class QtDialogs : public Dialogs {
 public:
  void Message(const std::string& text) override;
  std::string OpenFirmware(const std::string& typeName, const std::string& extension) override;
};

// The Shift key as the window system reports it now.
class QtKeyboard : public Keyboard {
 public:
  bool ShiftKey() override;
};

// Flashwell's resources folder ("resources" beside the program).
class QtResources : public Resources {
 public:
  std::string Child(const std::string& name) override;
};

}  // namespace Flashwell
