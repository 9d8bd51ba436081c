#include "platform/WindowFocus.h"

#include <QGuiApplication>

#if defined(LUMA_HAVE_XCB) && QT_CONFIG(xcb)
#define LUMA_ASK_X 1
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace Platform {
namespace {
FocusHolderHook& currentHook() {
  static FocusHolderHook hook;
  return hook;
}

// On X the focus is a window, or one of the two values that name none: PointerRoot
// (keys go to the window under the pointer) and None (keys go nowhere). Elsewhere
// the desktop names no such state: a lost focus is taken by a window.
FocusHolder SystemFocusHolder() {
#if LUMA_ASK_X
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (reply) {
      const xcb_window_t focus = reply->focus;
      std::free(reply);
      if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT) return FocusHolder::NoWindow;
    }
  }
#endif
  return FocusHolder::AWindow;
}
}  // namespace

FocusHolder DesktopFocusHolder() {
  if (currentHook()) return currentHook()();
  return SystemFocusHolder();
}

FocusHolderHook SetFocusHolderHook(FocusHolderHook hook) {
  FocusHolderHook old = std::move(currentHook());
  currentHook() = std::move(hook);
  return old;
}

}  // namespace Platform
