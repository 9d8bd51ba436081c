/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page with the Windows conversion calls,
 * and formats system error numbers as UTF-8. Each conversion asks for the needed length first and
 * then converts into a buffer of exactly that size.
 */
#include "updater/win32/Utf.h"

#include <windows.h>

namespace Flashwell::Win32 {

std::wstring Wide(const std::string& utf8) {
  // An empty input returns at once, since a zero length would make the conversion call fail.
  if (utf8.empty()) return {};
  // With an explicit length no terminator is counted, so n is the exact output size.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// A null pointer gives an empty string.
std::string Utf8(const wchar_t* utf16) { return utf16 ? Utf8(std::wstring(utf16)) : std::string(); }

std::string Utf8FromAnsi(const char* ansi) {
  if (!ansi || !*ansi) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  // n includes the terminator: "ab" gives 3 and the resize keeps 2, while 0 (failure) or 1 leaves
  // nothing.
  if (n <= 1) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return Utf8(wide);
}

std::string ErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer and writes its address into buffer; it is released with
  // LocalFree below.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  // When the system has no text, the number is given instead, as "system error 12345".
  if (text.empty()) return "system error " + std::to_string(code);
  return Utf8(text);
}

}  // namespace Flashwell::Win32
