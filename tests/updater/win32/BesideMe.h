#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Path of a file in the folder of the running test program (where Flashwell.exe is built).
inline std::wstring BesideMe(const std::wstring& name) {
  std::vector<wchar_t> path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring self(path.data(), n);
  return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}
