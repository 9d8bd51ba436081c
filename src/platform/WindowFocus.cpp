#include "platform/WindowFocus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QHash>
#include <QSet>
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

// Whether the two windows were made by the same client: the bits of a window id
// above the server's resource mask name the client that made it.
bool SameClient(xcb_connection_t* c, xcb_window_t a, xcb_window_t b) {
  const uint32_t mask = xcb_get_setup(c)->resource_id_mask;
  return (a & ~mask) == (b & ~mask);
}

// The window that the window manager of the screen of root names as its own
// (_NET_SUPPORTING_WM_CHECK); none where it names none.
xcb_window_t ManagersWindow(xcb_connection_t* c, xcb_window_t root) {
  static const char name[] = "_NET_SUPPORTING_WM_CHECK";
  const Owned<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr), &std::free);
  if (!atom || atom->atom == XCB_NONE) return XCB_NONE;
  const Owned<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr), &std::free);
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 4) return XCB_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
}

// On X the focus is a window, or one of the two values that name none: PointerRoot
// (keys go to whatever window the pointer is in) and None (keys go nowhere). A root
// window as the focus (the focus falls back to it when the window that held it goes)
// sends the keys to the pointer's window as well. Any other window is one of the
// program's, the window manager's own, which holds the focus while no window does,
// or another program's.
DesktopFocus AskX(xcb_connection_t* c) {
  const Owned<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr),
                                                 &std::free);
  if (!reply) return FocusHolder::AWindow;
  const xcb_window_t focus = reply->focus;
  if (focus == XCB_NONE) return FocusHolder::NoWindow;
  std::vector<xcb_window_t> roots;
  for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens))
    roots.push_back(screens.data->root);
  if (focus != XCB_INPUT_FOCUS_POINTER_ROOT && std::find(roots.begin(), roots.end(), focus) == roots.end()) {
    if (QWidget* own = ProgramWindow(focus)) return {FocusHolder::AWindow, own};
    for (const xcb_window_t root : roots) {
      const xcb_window_t managers = ManagersWindow(c, root);
      if (managers != XCB_NONE && SameClient(c, focus, managers)) return FocusHolder::NoWindow;
    }
    return FocusHolder::AWindow;
  }
  const std::vector<xcb_window_t> path = PointerPath(c);
  for (const xcb_window_t w : path)
    if (QWidget* own = ProgramWindow(w)) return {FocusHolder::PointerWindow, own};
  return FocusHolder::PointerWindow;
}

// Tells of the focus events the toolkit passes over: those of a window that the
// pointer is in, sent as the focus starts or stops following the pointer, and those
// of a root window, sent as the focus starts or stops following the pointer or going
// nowhere (from PointerRoot, the root window or None to a window, another program's
// too, and back), wherever the pointer is.
class PointerFocusFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & ~0x80;
    // A focus-in and a focus-out event have the same layout.
    const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
    if ((kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) &&
        (focus->detail == XCB_NOTIFY_DETAIL_POINTER || roots.contains(focus->event))) {
      // A listener may end (and with it others) on the way.
      const auto now = listeners;
      for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (listeners.contains(it.key())) it.value()();
    }
    return false;
  }
  // Asks the server for the focus events of each root window, beside what the
  // toolkit asked for there.
  void WatchRoots(xcb_connection_t* c) {
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens)) {
      const xcb_window_t root = screens.data->root;
      const Owned<xcb_get_window_attributes_reply_t> a(
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr), &std::free);
      if (!a) continue;
      const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_FOCUS_CHANGE;
      xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
      roots.insert(root);
    }
    xcb_flush(c);
  }
  QHash<const QObject*, std::function<void()>> listeners;
  QSet<xcb_window_t> roots;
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

void OnFocusChangesTheToolkitMisses(QObject* owner, std::function<void()> changed) {
#if LUMA_ASK_X
  static PointerFocusFilter filter;
  xcb_connection_t* c = Connection();
  if (!c) return;
  if (filter.roots.isEmpty()) filter.WatchRoots(c);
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
