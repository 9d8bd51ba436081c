/*
 * Calls SetErrorMode and the volume-label query through exports of Kernel32 found by name at each
 * call. The lookup function can be swapped, and a missing export yields 0 or an empty label rather
 * than an error. The label query prefers the UTF-16 function and falls back to the ANSI one,
 * converting the root to the ANSI code page and the label back to UTF-8. ErrorModeGuard sets the
 * critical-error mode for its lifetime and restores the earlier mode.
 */
#include "updater/win32/Kernel32.h"

#include <windows.h>

#include <vector>

#include "updater/win32/Utf.h"

namespace Flashwell::Win32 {

namespace {

using SetErrorModeFn = UINT(WINAPI*)(UINT);
using GetVolumeInformationWFn = BOOL(WINAPI*)(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD);
using GetVolumeInformationAFn = BOOL(WINAPI*)(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR, DWORD);

// Size in characters of both the label and file-system buffers.
constexpr DWORD kBufferLength = 256;

template <typename Fn>
Fn As(void* p) {
  // Turns a looked-up address into the typed function pointer Fn; a null address stays null, so
  // callers test the result.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

std::string AnsiOf(const std::wstring& text) {
  // With -1 as the length, n counts the terminating null: "M:\" gives 4, and the resize below
  // leaves 3 characters.
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

void* LookUpKernel32(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Loads the module when it is not already mapped into the process.
  if (!kernel) kernel = LoadLibraryW(L"kernel32.dll");
  return kernel ? reinterpret_cast<void*>(GetProcAddress(kernel, name)) : nullptr;
}

unsigned SetErrorModeByName(unsigned mode, FunctionLookup lookup) {
  auto fn = As<SetErrorModeFn>(lookup("SetErrorMode"));
  return fn ? fn(mode) : 0;
}

std::string VolumeLabelOfRoot(const std::wstring& root, FunctionLookup lookup) {
  DWORD serial = 0, maxComponent = 0, flags = 0;
  if (auto wide = As<GetVolumeInformationWFn>(lookup("GetVolumeInformationW"))) {
    std::vector<wchar_t> label(kBufferLength, L'\0'), fileSystem(kBufferLength, L'\0');
    if (!wide(root.c_str(), label.data(), kBufferLength, &serial, &maxComponent, &flags, fileSystem.data(),
              kBufferLength))
      return {};
    // Forces a terminator even if the function filled all 256 characters.
    label.back() = L'\0';
    return Utf8(label.data());
  }
  if (auto narrow = As<GetVolumeInformationAFn>(lookup("GetVolumeInformationA"))) {
    std::vector<char> label(kBufferLength, '\0'), fileSystem(kBufferLength, '\0');
    std::string ansiRoot = AnsiOf(root);
    if (!narrow(ansiRoot.c_str(), label.data(), kBufferLength, &serial, &maxComponent, &flags, fileSystem.data(),
                kBufferLength))
      return {};
    label.back() = '\0';
    return Utf8FromAnsi(label.data());
  }
  return {};
}

// Members initialise in declaration order, so lookup_ is set before previous_ is read from the
// call.
ErrorModeGuard::ErrorModeGuard(FunctionLookup lookup)
    : lookup_(lookup), previous_(SetErrorModeByName(SEM_FAILCRITICALERRORS, lookup)) {}

// Restores the saved mode through the same lookup used to set it.
ErrorModeGuard::~ErrorModeGuard() { SetErrorModeByName(previous_, lookup_); }

}  // namespace Flashwell::Win32
