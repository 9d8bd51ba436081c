#pragma once

#include <string>

// Conversions between the core's UTF-8 text and the UTF-16 text of the Windows API.
namespace Flashwell::Win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& utf16);
std::string Utf8(const wchar_t* utf16);
// Text in the system's ANSI code page (what the A functions of the API give) as UTF-8.
std::string Utf8FromAnsi(const char* ansi);

// The system's message for an error number, without the trailing line end.
std::string ErrorText(unsigned long code);

}  // namespace Flashwell::Win32
