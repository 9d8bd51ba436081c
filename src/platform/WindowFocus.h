#pragma once

#include <functional>

namespace Platform {

// Where the desktop's keyboard focus stands, asked once this program's windows
// have lost it.
enum class FocusHolder {
  AWindow,   // a window holds it: another program's, or one the desktop does not name
  NoWindow,  // none does: it passed to whatever window the pointer is in (a desktop
             // whose focus follows the pointer) or to nothing at all
};
FocusHolder DesktopFocusHolder();

using FocusHolderHook = std::function<FocusHolder()>;
// Replaces what DesktopFocusHolder answers (tests) and returns the previous hook;
// an empty hook restores the desktop's answer.
FocusHolderHook SetFocusHolderHook(FocusHolderHook hook);

}  // namespace Platform
