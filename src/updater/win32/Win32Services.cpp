/*
 * Wraps Windows calls behind the core's Dialogs, Keyboard and Resources interfaces: message boxes
 * and a file-open dialog tied to an owner window, the Shift key's state, and paths under the
 * Resources folder beside the running executable. SetOwner can supply the owner after
 * construction.
 */
#include "updater/win32/Win32Services.h"

#include <commdlg.h>

#include <vector>

#include "updater/core/Texts.h"
#include "updater/win32/Utf.h"

namespace Flashwell::Win32 {

void Win32Dialogs::Message(const std::string& text) {
  // With no owner window, MB_TASKMODAL still makes the box modal to the thread's top-level
  // windows.
  MessageBoxW(owner_, Wide(text).c_str(), Wide(kWindowTitle).c_str(), MB_OK | (owner_ ? 0u : MB_TASKMODAL));
}

std::string Win32Dialogs::OpenFirmware(const std::string& typeName, const std::string& extension) {
  std::wstring pattern = L"*" + Wide(extension);
  // Pairs of display text and pattern, each ended by a null, with an extra null after the last:
  // "binary" and ".bin" give "binary (*.bin)\0*.bin\0\0".
  std::wstring filter = Wide(typeName) + L" (" + pattern + L")" + L'\0' + pattern + L'\0' + L'\0';
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Both Cancel and a failed dialog give an empty string.
  if (!GetOpenFileNameW(&ofn)) return {};
  return Utf8(file.data());
}

bool Win32Keyboard::ShiftKey() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

std::wstring Win32Resources::Folder() {
  std::vector<wchar_t> path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring exe(path.data(), n);
  size_t slash = exe.find_last_of(L"\\/");
  // With no slash in the module path, only the relative "Resources\" is returned.
  return (slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash + 1)) + L"Resources\\";
}

std::string Win32Resources::Child(const std::string& name) { return Utf8(Folder() + Wide(name)); }

}  // namespace Flashwell::Win32
