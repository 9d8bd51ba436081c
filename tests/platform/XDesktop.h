#pragma once

// The desktop's side of a real X server, on a connection of its own: it moves the
// focus as a window manager does (stamped with the server's present time, as twm
// stamps it), moves the pointer, and presses keys and buttons through the server's
// test extension, so that the server sends them where it sends a user's. Windows of
// "another program" are made on a second connection, another client of the server.
#include <QString>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

class XDesktop {
 public:
  explicit XDesktop(const QString& display)
      : c_(xcb_connect(display.toLatin1().constData(), nullptr)),
        other_(xcb_connect(display.toLatin1().constData(), nullptr)) {
    if (!Connected()) return;
    xcb_query_extension_reply_t* xtest = xcb_query_extension_reply(c_, xcb_query_extension(c_, 5, "XTEST"), nullptr);
    if (xtest && xtest->present) xtestOpcode_ = xtest->major_opcode;
    std::free(xtest);
  }
  ~XDesktop() {
    if (managers_ != XCB_NONE) ForgetManager();
    xcb_disconnect(other_);
    xcb_disconnect(c_);
  }
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  bool Connected() const { return xcb_connection_has_error(c_) == 0 && xcb_connection_has_error(other_) == 0; }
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

  // Whether the server sends the keys typed now to window w: w holds the focus, or
  // the focus follows the pointer (PointerRoot, or a window the pointer is in) and
  // the pointer is in w.
  bool KeysGoTo(xcb_window_t w) {
    const xcb_window_t focus = FocusNow();
    if (focus == XCB_NONE) return false;
    const std::vector<xcb_window_t> path = PointerPath();
    const auto in = [&path](xcb_window_t x) { return std::find(path.begin(), path.end(), x) != path.end(); };
    return focus == XCB_INPUT_FOCUS_POINTER_ROOT || in(focus) ? in(w) : focus == w;
  }

  // A plain mapped window of another client, as another program's, at x, y; it
  // hears its key presses.
  xcb_window_t MapOtherWindow(int x = 0, int y = 0) {
    const xcb_window_t w = xcb_generate_id(other_);
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(other_, XCB_COPY_FROM_PARENT, w, Root(), int16_t(x), int16_t(y), 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen()->root_visual, XCB_CW_EVENT_MASK, &events);
    // It takes keys (as a window manager is told), its place and size are the user's
    // (so that a window manager leaves them), and it has a title.
    const uint32_t input[9] = {1, 1};
    xcb_change_property(other_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, input);
    const uint32_t hints[18] = {1 | 2, uint32_t(x), uint32_t(y), 200, 100};
    xcb_change_property(other_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    xcb_change_property(other_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 15, "another program");
    // Inside it, as in any program's window, a window of its own: the pointer in the
    // program's window is in that one.
    const xcb_window_t inside = xcb_generate_id(other_);
    xcb_create_window(other_, XCB_COPY_FROM_PARENT, inside, w, 10, 10, 180, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      Screen()->root_visual, 0, nullptr);
    xcb_map_window(other_, inside);
    xcb_map_window(other_, w);
    std::free(xcb_get_input_focus_reply(other_, xcb_get_input_focus(other_), nullptr));
    Sync();
    return w;
  }
  // The other program gives its window w the focus itself, as a program does that
  // takes the focus on a click (a second instance of this one).
  void OtherTakesTheFocus(xcb_window_t w) {
    xcb_set_input_focus(other_, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(other_, xcb_get_input_focus(other_), nullptr));
  }
  // The key presses the server sent to the other program's windows since the last call.
  int KeyPressesReceived() {
    int presses = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(other_)) {
      presses += (e->response_type & ~0x80) == XCB_KEY_PRESS;
      std::free(e);
    }
    return presses;
  }
  // The centre of window w on the screen, wherever a window manager put it.
  void CentreOf(xcb_window_t w, int& x, int& y) {
    x = y = -1;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, Root(), 0, 0), nullptr);
    if (g && t) {
      x = t->dst_x + g->width / 2;
      y = t->dst_y + g->height / 2;
    }
    std::free(g);
    std::free(t);
  }

  // The desktop names a window of its own as its window manager's (as a window
  // manager does that follows the desktop conventions) and gives it the focus, as
  // such a manager does while no window has it.
  void FocusManagersOwnWindow() {
    if (managers_ == XCB_NONE) {
      managers_ = xcb_generate_id(c_);
      xcb_create_window(c_, XCB_COPY_FROM_PARENT, managers_, Root(), -100, -100, 1, 1, 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen()->root_visual, 0, nullptr);
      xcb_map_window(c_, managers_);
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, Root(), Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1,
                          &managers_);
    }
    Focus(managers_);
  }
  void ForgetManager() {
    xcb_delete_property(c_, Root(), Atom("_NET_SUPPORTING_WM_CHECK"));
    xcb_destroy_window(c_, managers_);
    managers_ = XCB_NONE;
    Sync();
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
  // Presses key with modifier held, as for a shortcut.
  void Chord(uint32_t modifier, uint32_t keysym) {
    const xcb_keycode_t held = KeycodeOf(modifier), code = KeycodeOf(keysym);
    FakeInput(XCB_KEY_PRESS, held);
    FakeInput(XCB_KEY_PRESS, code);
    FakeInput(XCB_KEY_RELEASE, code);
    FakeInput(XCB_KEY_RELEASE, held);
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
  // The windows the pointer is in, from the root window down to the deepest one.
  std::vector<xcb_window_t> PointerPath() {
    std::vector<xcb_window_t> path;
    for (xcb_window_t w = Root(); w != XCB_NONE;) {
      xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, w), nullptr);
      if (r && r->same_screen) path.push_back(w);
      w = r && r->same_screen ? r->child : xcb_window_t(XCB_NONE);
      std::free(r);
    }
    return path;
  }
  // A round trip: what was sent has reached the server.
  void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_NONE);
    std::free(r);
    return a;
  }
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
  xcb_connection_t* other_;
  uint8_t xtestOpcode_ = 0;
  xcb_window_t managers_ = XCB_NONE;
};
