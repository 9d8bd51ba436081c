#include "platform/WindowFocus.h"

#include <QGuiApplication>
#include <QWidget>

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
// (keys go to the window under the pointer) and None (keys go nowhere). A root
// window as the focus sends the keys to the window under the pointer as well: the
// focus falls back to it when the window that held it goes. Elsewhere the desktop
// names no such state: a lost focus is taken by a window.
FocusHolder SystemFocusHolder() {
#if LUMA_ASK_X
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (reply) {
      const xcb_window_t focus = reply->focus;
      std::free(reply);
      for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots))
        if (focus == roots.data->root) return FocusHolder::PointerWindow;
      if (focus == XCB_INPUT_FOCUS_POINTER_ROOT) return FocusHolder::PointerWindow;
      if (focus == XCB_NONE) return FocusHolder::NoWindow;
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

void GiveFocusTo(QWidget* window) {
#if LUMA_ASK_X
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
    // Stamped with the server's present time: the toolkit stamps its request with
    // the last event it saw, which can be older than the desktop's last change of
    // the focus, and the server ignores such a request. Should the window go, the
    // focus goes back to the pointer's window, as the desktop had it.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, static_cast<xcb_window_t>(window->winId()),
                        XCB_CURRENT_TIME);
    xcb_flush(c);
    return;
  }
#endif
  window->activateWindow();
}

FocusHolderHook SetFocusHolderHook(FocusHolderHook hook) {
  FocusHolderHook old = std::move(currentHook());
  currentHook() = std::move(hook);
  return old;
}

}  // namespace Platform
