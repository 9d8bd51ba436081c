/*
 * Presents the machine's drive letters to the core as numbered volumes, system drive first, and
 * answers its file questions about them through Win32 file and volume calls. Volume paths pass
 * through WithTrailingSlash before use. A volume's identity is its serial number in "dir" form,
 * read either from a root (VolumeIdentity) or from an opened file (IdentityOfFile), so the two can
 * be compared. BeginScan and EndScan keep one ErrorModeGuard alive between them, and some queries
 * hold their own for the length of the call. Failed listings, free-space queries and file
 * identities throw IOError with the system's message; other queries give empty, zero or false
 * instead.
 */
#include "updater/win32/Win32Volumes.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "updater/core/SystemFolders.h"
#include "updater/win32/Utf.h"

namespace Flashwell::Win32 {

namespace {

bool IsDotName(const wchar_t* name) {
  // True only for "." and "..", which a listing can return for the folder itself and its parent.
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Under wine, a drive that is a folder keeps its label and serial number in these files of
// its root; a Windows program sees them as the volume's label and serial.
bool IsWineVolumeFile(const wchar_t* name) {
  // Static, so the check runs once per process; ntdll exports wine_get_version only under wine.
  static const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return underWine && (_wcsicmp(name, L".windows-label") == 0 || _wcsicmp(name, L".windows-serial") == 0);
}

// A volume serial number as the system's "dir" shows it ("1234-ABCD").
std::string SerialText(DWORD serial) {
  // 0x1234ABCD gives high half 0x1234 and low half 0xABCD, so "1234-ABCD"; nine characters and the
  // null fit in 16.
  char text[16];
  std::snprintf(text, sizeof text, "%04lX-%04lX", static_cast<unsigned long>(serial >> 16),
                static_cast<unsigned long>(serial & 0xFFFF));
  return text;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  // Ordinal comparison with case ignored (TRUE), without locale rules, so "m:\" equals "M:\".
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

std::wstring WithTrailingSlash(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path + L'\\';
}

std::vector<std::wstring> Win32Volumes::DriveRoots() {
  std::vector<std::wstring> roots;
  wchar_t windows[MAX_PATH] = {};
  wchar_t systemLetter = 0;
  // The Windows directory's drive letter, "C:\Windows" giving 'C'; with no "X:" form, no drive is
  // put first and all follow in letter order.
  if (GetSystemWindowsDirectoryW(windows, MAX_PATH) >= 2 && windows[1] == L':') systemLetter = towupper(windows[0]);
  if (systemLetter) roots.push_back(std::wstring(1, systemLetter) + L":\\");
  DWORD drives = GetLogicalDrives();
  for (int bit = 0; bit < 26; ++bit) {
    wchar_t letter = static_cast<wchar_t>(L'A' + bit);
    // Bit 0 is A; the system letter is skipped here because it is already first.
    if ((drives & (1u << bit)) && letter != systemLetter) roots.push_back(std::wstring(1, letter) + L":\\");
  }
  return roots;
}

std::wstring Win32Volumes::VolumeRootOf(const std::wstring& path) {
  wchar_t root[MAX_PATH + 1] = {};
  // The buffer keeps one character beyond the length passed, so the result always ends in a null.
  // "M:\Data\x" gives "M:\", or the folder in which the volume is mounted.
  if (path.empty() || !GetVolumePathNameW(path.c_str(), root, MAX_PATH)) return {};
  return WithTrailingSlash(root);
}

// Drives are queried anew on each call, so an index means the drive list at that moment; a drive
// that comes or goes between calls shifts the indexes.
int Win32Volumes::VolumeCount() { return static_cast<int>(DriveRoots().size()); }

std::string Win32Volumes::VolumePath(int i) {
  auto roots = DriveRoots();
  // An index out of range gives an empty path.
  if (i < 0 || i >= static_cast<int>(roots.size())) return {};
  return Utf8(roots[static_cast<size_t>(i)]);
}

std::vector<std::string> Win32Volumes::TopLevelNames(const std::string& volume) {
  std::wstring pattern = WithTrailingSlash(Wide(volume)) + L"*";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  std::vector<std::string> names;
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A root with no entries yields an empty list, not an error.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return names;  // an empty root
    throw IOError(ErrorText(error), static_cast<int>(error));
  }
  do {
    if (IsDotName(found.cFileName) || IsWineVolumeFile(found.cFileName)) continue;
    std::string name = Utf8(found.cFileName);
    // Only a real folder has kind exactly FILE_ATTRIBUTE_DIRECTORY; a link or junction with a
    // system folder's name also carries REPARSE_POINT and stays listed.
    const DWORD kind = found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    if (IsSystemFolderName(name) && kind == FILE_ATTRIBUTE_DIRECTORY) continue;  // the system's own
    names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  // Read before FindClose so that its error does not replace the one that ended the loop; any end
  // other than ERROR_NO_MORE_FILES throws.
  DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) throw IOError(ErrorText(error), static_cast<int>(error));
  return names;
}

std::string Win32Volumes::VolumeLabel(const std::string& volume) {
  // The root comes from VolumeRootOf, so a path inside a mount folder reaches the mounted volume.
  std::wstring root = VolumeRootOf(Wide(volume));
  return root.empty() ? std::string() : VolumeLabelOfRoot(root);
}

// The guard lives until EndScan; a second BeginScan builds a new guard before the old one is
// released.
void Win32Volumes::BeginScan() { guard_ = std::make_unique<ErrorModeGuard>(); }

void Win32Volumes::EndScan() { guard_.reset(); }

std::string Win32Volumes::VolumeIdentity(const std::string& volume) {
  ErrorModeGuard quiet;
  std::wstring root = WithTrailingSlash(Wide(volume));
  DWORD serial = 0;
  // The path must itself be a volume root: "M:\Data" resolves to "M:\", differs, and gives an
  // empty identity.
  if (!SameText(VolumeRootOf(root), root) ||
      !GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
    return {};
  return SerialText(serial);
}

bool Win32Volumes::IsFolder(const std::string& volume, const std::string& name) {
  DWORD attributes = GetFileAttributesW((WithTrailingSlash(Wide(volume)) + Wide(name)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Volumes::RemoveTopLevelItem(const std::string& volume, const std::string& name, std::string* why) {
  std::wstring root = WithTrailingSlash(Wide(volume));
  std::wstring wideName = Wide(name);
  // Only a name directly under the root is taken; an empty name, one with a slash, "." or ".."
  // gives false with why left untouched.
  if (wideName.empty() || wideName.find_first_of(L"\\/") != std::wstring::npos || wideName == L"." ||
      wideName == L"..")
    return false;
  std::wstring path = root + wideName;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      // A missing item on a root that is gone too, such as a removed drive, throws rather than
      // counting as removed.
      if (GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES) {
        DWORD rootError = GetLastError();
        throw IOError(ErrorText(rootError), static_cast<int>(rootError));
      }
      return true;  // already gone
    }
    if (why) *why = name + ": " + ErrorText(error);
    return false;
  }
  // A folder (or a link to one: RemoveDirectoryW removes the link, not its target) goes only
  // when empty; nothing is ever removed recursively.
  const BOOL removed =
      (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
  // Kept before the next call can change the last error.
  const DWORD refusal = removed ? ERROR_SUCCESS : GetLastError();
  // Success is whether the path is still there, not the call's result; why is set only when the
  // item stays after a refused call.
  const bool gone = GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
  if (!gone && why && refusal != ERROR_SUCCESS) *why = name + ": " + ErrorText(refusal);
  return gone;
}

bool Win32Volumes::IgnoresCase(const std::string&) {
  // Names on Windows volumes are looked up without regard to letter case.
  return true;
}

bool Win32Volumes::TakesOnlyWindowsNames(const std::string&) { return true; }

bool Win32Volumes::FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  // False for folders and for paths that cannot be read.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Win32Volumes::IdentityOfFile(const std::string& path) {
  ErrorModeGuard quiet;
  // Opened without FILE_FLAG_OPEN_REPARSE_POINT: a link leads to what it points to.
  HANDLE file = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION information = {};
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &information)) {
    DWORD error = GetLastError();
    // The handle is closed before throwing when only GetFileInformationByHandle failed.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    throw IOError(path + ": " + ErrorText(error), static_cast<int>(error));
  }
  CloseHandle(file);
  return SerialText(information.dwVolumeSerialNumber);
}

// Gives a default CoveredMount whatever the identity.
VolumeFiles::CoveredMount Win32Volumes::CoveredMountOf(const std::string&) { return {}; }

}  // namespace Flashwell::Win32

namespace Flashwell::Win32 {

VolumeFiles::Space Win32Volumes::FreeSpace(const std::string& volume) {
  ErrorModeGuard quiet;
  std::wstring root = WithTrailingSlash(Wide(volume));
  ULARGE_INTEGER available = {};
  // Bytes available to the caller, which can be fewer than the volume's free bytes.
  if (!GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr)) {
    DWORD error = GetLastError();
    throw IOError(ErrorText(error), static_cast<int>(error));
  }
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  std::uint64_t unit = 1;
  // 8 sectors of 512 bytes give a unit of 4096; when this query fails or gives zero, the unit
  // stays 1.
  if (GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    unit = std::max<std::uint64_t>(std::uint64_t{sectorsPerCluster} * bytesPerSector, 1);
  return {available.QuadPart, unit};
}

std::uint64_t Win32Volumes::ItemSize(const std::string& volume, const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  std::wstring path = WithTrailingSlash(Wide(volume)) + Wide(name);
  // A missing item or a folder gives 0 rather than an error.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  // High 1 and low 0 give 4294967296.
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

}  // namespace Flashwell::Win32
