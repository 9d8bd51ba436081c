#include "platform/WindowFocus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QHash>
#include <QWidget>

#if defined(LUMA_HAVE_XCB) && QT_CONFIG(xcb)
#define LUMA_ASK_X 1
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#endif

namespace Platform {
namespace {
FocusHolderHook& currentHook() {
  static FocusHolderHook hook;
  return hook;
}

#if LUMA_ASK_X
xcb_connection_t* Connection() {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The program's visible top-level window that is X window id; null for none.
QWidget* ProgramWindow(xcb_window_t id) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->internalWinId() == id) return top;
  return nullptr;
}

// The windows the pointer is in, from its screen's root window down to the deepest
// one; empty when the server does not answer.
std::vector<xcb_window_t> PointerPath(xcb_connection_t* c) {
  std::vector<xcb_window_t> path;
  for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem && path.empty(); xcb_screen_next(&roots)) {
    xcb_window_t w = roots.data->root;
    for (;;) {
      const Owned<xcb_query_pointer_reply_t> r(xcb_query_pointer_reply(c, xcb_query_pointer(c, w), nullptr),
                                               &std::free);
      if (!r || !r->same_screen) break;
      path.push_back(w);
      if (r->child == XCB_NONE) break;
      w = r->child;
    }
  }
  return path;
}

// On X the focus is a window, or one of the two values that name none: PointerRoot
// (keys go to whatever window the pointer is in) and None (keys go nowhere). A
// window as the focus that the pointer's window lies in (the root window the focus
// falls back to when the window that held it goes) sends the keys to the pointer's
// window as well.
DesktopFocus AskX(xcb_connection_t* c) {
  const Owned<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr),
                                                 &std::free);
  if (!reply) return FocusHolder::AWindow;
  const xcb_window_t focus = reply->focus;
  if (focus == XCB_NONE) return FocusHolder::NoWindow;
  if (focus != XCB_INPUT_FOCUS_POINTER_ROOT)
    if (QWidget* own = ProgramWindow(focus)) return {FocusHolder::AWindow, own};
  const std::vector<xcb_window_t> path = PointerPath(c);
  auto below = path.begin();
  if (focus != XCB_INPUT_FOCUS_POINTER_ROOT) {
    below = std::find(path.begin(), path.end(), focus);
    // Not a window the pointer is in, or the pointer's own window, which is not a
    // root window: the keys go to that window.
    if (below == path.end() || (below + 1 == path.end() && below != path.begin())) return FocusHolder::AWindow;
    ++below;
  }
  for (auto w = below; w != path.end(); ++w)
    if (QWidget* own = ProgramWindow(*w)) return {FocusHolder::PointerWindow, own};
  return FocusHolder::PointerWindow;
}

// Tells of the focus events the toolkit passes over: those of a window that the
// pointer is in, sent as the focus starts or stops following the pointer.
class PointerFocusFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & ~0x80;
    // A focus-in and a focus-out event have the same layout.
    if ((kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) &&
        reinterpret_cast<const xcb_focus_in_event_t*>(event)->detail == XCB_NOTIFY_DETAIL_POINTER) {
      // A listener may end (and with it others) on the way.
      const auto now = listeners;
      for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (listeners.contains(it.key())) it.value()();
    }
    return false;
  }
  QHash<const QObject*, std::function<void()>> listeners;
};
#endif
}  // namespace

DesktopFocus WhereTheKeysGo() {
  if (currentHook()) return currentHook()();
#if LUMA_ASK_X
  if (xcb_connection_t* c = Connection()) return AskX(c);
#endif
  // Elsewhere the desktop names no such state: a lost focus is taken by a window.
  return FocusHolder::AWindow;
}

void OnFocusFollowingThePointer(QObject* owner, std::function<void()> changed) {
#if LUMA_ASK_X
  static PointerFocusFilter filter;
  if (!Connection()) return;
  if (filter.listeners.isEmpty()) qApp->installNativeEventFilter(&filter);
  filter.listeners.insert(owner, std::move(changed));
  QObject::connect(owner, &QObject::destroyed, [owner] {
    filter.listeners.remove(owner);
    if (filter.listeners.isEmpty() && qApp) qApp->removeNativeEventFilter(&filter);
  });
#else
  (void)owner;
  (void)changed;
#endif
}

FocusHolderHook SetFocusHolderHook(FocusHolderHook hook) {
  FocusHolderHook old = std::move(currentHook());
  currentHook() = std::move(hook);
  return old;
}

}  // namespace Platform
