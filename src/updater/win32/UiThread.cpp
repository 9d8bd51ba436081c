/*
 * Makes a message-only window on the constructing thread. Post heap-allocates the function and
 * sends its pointer in lParam. Proc takes ownership and runs it on that thread. The destructor
 * frees queued functions without running them.
 */
#include "updater/win32/UiThread.h"

namespace Flashwell::Win32 {

namespace {
constexpr UINT kRun = WM_APP + 17;
constexpr wchar_t kClass[] = L"FlashwellUiThread";
}  // namespace

UiThread::UiThread() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);  // fails harmlessly when already registered
  window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

UiThread::~UiThread() {
  MSG msg;
  while (PeekMessageW(&msg, window_, kRun, kRun, PM_REMOVE))
    delete reinterpret_cast<std::function<void()>*>(msg.lParam);
  DestroyWindow(window_);
}

void UiThread::Post(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  // A failed post means the message never arrives, so the function is freed here.
  if (!PostMessageW(window_, kRun, 0, reinterpret_cast<LPARAM>(heap))) delete heap;
}

LRESULT CALLBACK UiThread::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRun) {
    std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lParam));
    (*fn)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace Flashwell::Win32
