#pragma once

#include <windows.h>

#include <functional>
#include <memory>

namespace Flashwell::Win32 {

// Runs functions on the thread that made it (the user-interface thread), handed over from
// any thread through that thread's message queue.
class UiThread {
 public:
  UiThread();
  ~UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  // Queues fn; it runs when the user-interface thread next handles its messages.
  void Post(std::function<void()> fn);

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND window_ = nullptr;
};

}  // namespace Flashwell::Win32
