#include "updater/win32/Win32SingleInstance.h"

#include <algorithm>

#include "updater/win32/Win32Window.h"

namespace Flashwell::Win32 {

Win32SingleInstance::Win32SingleInstance(std::wstring name, DWORD answerMs)
    : name_(std::move(name)), answerMs_(answerMs) {}

Win32SingleInstance::~Win32SingleInstance() {
  if (mutex_) CloseHandle(mutex_);
}

UINT Win32SingleInstance::FrontMessage() {
  static const UINT message = RegisterWindowMessageW(L"Flashwell.ToFront");
  return message;
}

bool Win32SingleInstance::Claim() {
  const ULONGLONG deadline = GetTickCount64() + answerMs_;
  // Held by the running copy until it ends, however it ends.
  mutex_ = CreateMutexW(nullptr, TRUE, name_.c_str());
  // A copy that cannot tell runs, as the only one it knows of.
  if (!mutex_ || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  for (;;) {
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, Win32Window::kClassName, nullptr));) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      AllowSetForegroundWindow(process);  // this start's right to the front, handed on
      const ULONGLONG now = GetTickCount64();
      const UINT wait = static_cast<UINT>(now < deadline ? deadline - now : 1);
      answered_ = SendMessageTimeoutW(window, FrontMessage(), 0, 0, SMTO_NORMAL, wait, nullptr);
      if (answered_) return false;
    }
    // No window answers: the running copy is starting or ending. Once it has ended, this one
    // runs; until then it is asked again.
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    const DWORD ended = WaitForSingleObject(mutex_, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 50)));
    if (ended == WAIT_OBJECT_0 || ended == WAIT_ABANDONED) return true;
  }
}

}  // namespace Flashwell::Win32
