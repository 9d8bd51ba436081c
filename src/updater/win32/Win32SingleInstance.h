#pragma once

#include <windows.h>

#include <string>

namespace Flashwell::Win32 {

// Keeps Flashwell to one running copy in the user's session. Two wizards at once could both
// empty and write the same device and leave a broken image on it; a later start therefore
// asks the running copy's window to come to the front and then ends. The running copy answers
// once its window (or the message box or dialog it shows) is in front; a later start that
// gets no answer within answerMs (the running copy's window thread is stuck on a device that
// stopped answering) knows it, so that it can say so instead of ending without a word.
class Win32SingleInstance {
 public:
  explicit Win32SingleInstance(std::wstring name = L"Local\\Flashwell", DWORD answerMs = 5000);
  ~Win32SingleInstance();
  Win32SingleInstance(const Win32SingleInstance&) = delete;
  Win32SingleInstance& operator=(const Win32SingleInstance&) = delete;

  // True when no other copy runs: this one then runs, and its window answers later starts.
  // False when a copy runs; Answered tells whether it came to the front.
  bool Claim();
  bool Answered() const { return answered_; }

  // The message a later start sends to the running copy's window, which answers it once it
  // has come to the front.
  static UINT FrontMessage();

 private:
  std::wstring name_;
  DWORD answerMs_;
  HANDLE mutex_ = nullptr;
  bool answered_ = false;
};

}  // namespace Flashwell::Win32
