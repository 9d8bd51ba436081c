#pragma once

#include <functional>

class QWidget;

namespace Platform {

// Where the desktop's keyboard focus stands, asked once this program's windows
// have lost it.
enum class FocusHolder {
  AWindow,        // a window holds it: another program's, or one the desktop does not name
  PointerWindow,  // none does: keys go to whatever window the pointer is in (a desktop
                  // whose focus follows the pointer)
  NoWindow,       // none does, and keys go nowhere
};
FocusHolder DesktopFocusHolder();

// Gives the keyboard focus to window, a top-level window of the program, at the
// desktop's present time.
void GiveFocusTo(QWidget* window);

using FocusHolderHook = std::function<FocusHolder()>;
// Replaces what DesktopFocusHolder answers (tests) and returns the previous hook;
// an empty hook restores the desktop's answer.
FocusHolderHook SetFocusHolderHook(FocusHolderHook hook);

}  // namespace Platform
