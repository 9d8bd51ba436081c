#pragma once

#include <functional>

class QObject;
class QWidget;

namespace Platform {

// Who holds the desktop's keyboard focus.
enum class FocusHolder {
  AWindow,        // a window the desktop named: another program's, or one of this program's
  PointerWindow,  // no named window: keys go to whatever window the pointer is in (a desktop
                  // whose focus follows the pointer, or the root window a focus fell back to)
  NoWindow,       // no window, and keys go nowhere (on X also a window of the window manager's
                  // own, which holds the focus while no window does)
};

// Where the desktop sends the keys just now.
struct DesktopFocus {
  // A holder alone names no window of the program.
  DesktopFocus(FocusHolder h, QWidget* w = nullptr) : holder(h), window(w) {}
  FocusHolder holder;
  // With AWindow, the program's top-level window that holds the focus (null: another
  // program's window). With PointerWindow, the program's top-level window that the
  // pointer is in, where nothing of another program covers it (null: none).
  QWidget* window;
};
DesktopFocus WhereTheKeysGo();

// Runs changed on the changes of where the keys go that the toolkit does not tell
// of: the focus becoming PointerRoot (or the root window), or stopping being so, while
// the pointer is in a window of the program; and the focus passing between
// PointerRoot, the root window or None and any window, another program's too,
// wherever the pointer is. The pointer's own moves in and out of the program's
// windows are told by the toolkit as they are. Ends with owner.
void OnFocusChangesTheToolkitMisses(QObject* owner, std::function<void()> changed);

using FocusHolderHook = std::function<DesktopFocus()>;
// Replaces what WhereTheKeysGo answers (tests) and returns the previous hook; an
// empty hook restores the desktop's answer.
FocusHolderHook SetFocusHolderHook(FocusHolderHook hook);

}  // namespace Platform
