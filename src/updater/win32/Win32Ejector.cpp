/*
 * Ejects a removable volume from a worker thread. It maps a path to the device name of its volume,
 * then opens that device for read and write. It then locks the volume (retrying while another
 * program holds it), dismounts it, clears the removal prevention and ejects the medium. The first
 * step that fails becomes the result. Closing the handle ends the lock either way.
 */
#include "updater/win32/Win32Ejector.h"

#include <windows.h>
#include <winioctl.h>

#include "updater/win32/Utf.h"
#include "updater/win32/Win32Volumes.h"

namespace Flashwell::Win32 {

namespace {

// Ten tries with a 300 ms pause after each failure: about three seconds before giving up.
constexpr int kLockTries = 10;
constexpr DWORD kLockPause = 300;  // ms: another program may hold a file open for a moment

StepResult Failure(const char* what) {
  DWORD error = GetLastError();
  // The system's message is preferred; what is used only when no error number was set.
  std::string reason = error ? ErrorText(error) : std::string(what);
  return {StepResult::Kind::Failed, reason, static_cast<int>(error)};
}

bool Control(HANDLE volume, DWORD code, void* in = nullptr, DWORD inSize = 0) {
  DWORD returned = 0;
  // Clearing the last error first lets a call that fails without setting one fall back to its own
  // reason text.
  SetLastError(0);
  return DeviceIoControl(volume, code, in, inSize, nullptr, 0, &returned, nullptr);
}

}  // namespace

std::wstring Win32Ejector::DeviceOf(const std::wstring& path) {
  std::wstring root = Win32Volumes::VolumeRootOf(path);
  // A drive-letter root such as "M:\" becomes "\\.\M:".
  if (root.size() == 3 && root[1] == L':') return L"\\\\.\\" + root.substr(0, 2);
  wchar_t name[MAX_PATH] = {};
  if (root.empty() || !GetVolumeNameForVolumeMountPointW(root.c_str(), name, MAX_PATH)) return {};
  std::wstring device = name;
  // The trailing backslash is dropped because with it the name opens the volume's root folder
  // instead of the volume.
  if (!device.empty() && device.back() == L'\\') device.pop_back();
  return device;
}

StepResult Win32Ejector::Eject(const std::wstring& volume) {
  std::wstring device = DeviceOf(volume);
  if (device.empty()) return Failure("the volume is no longer mounted");
  HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failure("the volume could not be opened");
  StepResult result;
  bool locked = false;
  for (int i = 0; i < kLockTries && !locked; ++i) {
    locked = Control(handle, FSCTL_LOCK_VOLUME);
    if (!locked) Sleep(kLockPause);
  }
  if (!locked) {
    result = Failure("the volume is in use");
  } else if (!Control(handle, FSCTL_DISMOUNT_VOLUME)) {
    result = Failure("the volume could not be dismounted");
  } else {
    // FALSE lifts any prevention of medium removal so that the eject can go ahead.
    PREVENT_MEDIA_REMOVAL allow = {FALSE};
    if (!Control(handle, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof allow))
      result = Failure("the device does not allow its removal");
    else if (!Control(handle, IOCTL_STORAGE_EJECT_MEDIA))
      result = Failure("the device could not be ejected");
  }
  CloseHandle(handle);  // also lifts the lock when a later step failed
  return result;
}

void Win32Ejector::Start(const std::string& volume, StepDone done) {
  // The volume is converted to UTF-16 before the worker starts and is captured by value.
  step_.Start([volume = Wide(volume)] { return Eject(volume); }, std::move(done));
}

}  // namespace Flashwell::Win32
