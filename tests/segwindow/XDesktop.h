#pragma once

// The desktop's side of a real X server, on a connection of its own: it moves the
// focus as a window manager does (stamped with the server's present time, as twm
// stamps it), maps a window of "another program", moves the pointer, and presses
// keys and buttons through the server's test extension, so that the server sends
// them where it sends a user's.
#include <QString>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <sys/uio.h>

#include <cstdlib>
#include <cstring>

class XDesktop {
 public:
  explicit XDesktop(const QString& display) : c_(xcb_connect(display.toLatin1().constData(), nullptr)) {
    if (!Connected()) return;
    xcb_query_extension_reply_t* xtest = xcb_query_extension_reply(c_, xcb_query_extension(c_, 5, "XTEST"), nullptr);
    if (xtest && xtest->present) xtestOpcode_ = xtest->major_opcode;
    std::free(xtest);
  }
  ~XDesktop() { xcb_disconnect(c_); }
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  bool Connected() const { return xcb_connection_has_error(c_) == 0; }
  bool CanPressKeys() const { return xtestOpcode_ != 0; }
  xcb_window_t Root() const { return Screen()->root; }

  void Focus(xcb_window_t w) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    Sync();
  }
  // The focus to w, falling back to None should w go: what the server leaves when
  // a window that a window manager framed had the focus and goes.
  void FocusFallingToNone(xcb_window_t w) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_NONE, w, XCB_CURRENT_TIME);
    Sync();
  }
  xcb_window_t FocusNow() {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    const xcb_window_t w = r ? r->focus : XCB_NONE;
    std::free(r);
    return w;
  }

  // A plain mapped window of another client, as another program's, at x, y; it
  // hears its key presses.
  xcb_window_t MapOtherWindow(int x = 0, int y = 0) {
    const xcb_window_t w = xcb_generate_id(c_);
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, Root(), int16_t(x), int16_t(y), 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen()->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(c_, w);
    Sync();
    return w;
  }
  // The key presses the server sent to the desktop's own windows since the last call.
  int KeyPressesReceived() {
    int presses = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      presses += (e->response_type & ~0x80) == XCB_KEY_PRESS;
      std::free(e);
    }
    return presses;
  }

  // Moves the pointer to x, y of the screen.
  void Warp(int x, int y) {
    xcb_warp_pointer(c_, XCB_NONE, Root(), 0, 0, 0, 0, int16_t(x), int16_t(y));
    Sync();
  }
  // Presses and releases the key of keysym, as the user does.
  void Key(uint32_t keysym) {
    const xcb_keycode_t code = KeycodeOf(keysym);
    FakeInput(XCB_KEY_PRESS, code);
    FakeInput(XCB_KEY_RELEASE, code);
    Sync();
  }
  // Presses and releases the first button where the pointer is.
  void Click() {
    FakeInput(XCB_BUTTON_PRESS, 1);
    FakeInput(XCB_BUTTON_RELEASE, 1);
    Sync();
  }

 private:
  const xcb_screen_t* Screen() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data; }
  // A round trip: what was sent has reached the server.
  void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_keycode_t KeycodeOf(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t found = 0;
    if (map) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
      for (int k = 0; k < count && !found; ++k)
        if (syms[k * map->keysyms_per_keycode] == keysym) found = xcb_keycode_t(setup->min_keycode + k);
      std::free(map);
    }
    return found;
  }
  // The test extension's FakeInput request (minor opcode 2): an event of type with
  // detail (key code or button), at once, where the pointer is.
  void FakeInput(uint8_t type, uint8_t detail) {
    uint8_t request[36] = {};
    request[1] = 2;
    request[4] = type;
    request[5] = detail;
    const xcb_window_t root = Root();
    std::memcpy(&request[12], &root, sizeof root);
    iovec parts[3];
    parts[2].iov_base = request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t info = {1, nullptr, xtestOpcode_, 1};
    xcb_send_request(c_, 0, &parts[2], &info);
  }

  xcb_connection_t* c_;
  uint8_t xtestOpcode_ = 0;
};
