#pragma once

// Another client of the X server that watches windows, as a window manager does: the
// focus coming to them and leaving them, and their being unmapped, in the order the
// server made these events.
#include <QString>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

class XWatch {
 public:
  struct Event {
    uint8_t kind;  // XCB_FOCUS_IN, XCB_FOCUS_OUT or XCB_UNMAP_NOTIFY
    xcb_window_t window;
    bool operator==(const Event&) const = default;
  };

  explicit XWatch(const QString& display) : c_(xcb_connect(display.toLatin1().constData(), nullptr)) {}
  ~XWatch() { xcb_disconnect(c_); }
  XWatch(const XWatch&) = delete;
  XWatch& operator=(const XWatch&) = delete;

  // Watches w from now on; a root window also hears of the focus falling back to it
  // or to None.
  void Watch(xcb_window_t w) {
    const uint32_t events = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &events);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  // Where event stands among those the server has sent so far (counted from 0); the
  // count of them where it has not been sent.
  size_t Place(const Event& event) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      const uint8_t kind = e->response_type & ~0x80;
      if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT)
        seen_.push_back({kind, reinterpret_cast<const xcb_focus_in_event_t*>(e)->event});
      if (kind == XCB_UNMAP_NOTIFY) seen_.push_back({kind, reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window});
      std::free(e);
    }
    return size_t(std::find(seen_.begin(), seen_.end(), event) - seen_.begin());
  }
  bool Sent(const Event& event) {
    const size_t place = Place(event);
    return place < seen_.size();
  }

 private:
  xcb_connection_t* c_;
  std::vector<Event> seen_;
};
