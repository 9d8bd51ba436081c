#pragma once

#include <windows.h>

#include <string>

// Drive M: of the test prefix, a folder that stands in for a device volume labelled
// "ZVR Update" (the hidden ".windows-label" file in its root, which stays). Each test
// empties it first.
namespace TestDrive {

inline const std::wstring kRoot = L"M:\\";
inline const std::wstring kOtherRoot = L"N:\\";

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE) {
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
}

inline std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Removes everything below folder (the test drives hold only what the tests put there).
inline void Empty(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L".." || name == L".windows-label") continue;
    std::wstring path = folder + name;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Empty(path + L"\\");
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The folder Windows keeps at the root of every FAT or exFAT volume it mounts, as it leaves
// it: hidden and system, with its files in it.
inline void SystemVolumeInformation(const std::wstring& root) {
  const std::wstring folder = root + L"System Volume Information";
  CreateDirectoryW(folder.c_str(), nullptr);
  WriteBytes(folder + L"\\IndexerVolumeGuid", "{5c2a1f7e-0d4b-4c3a-9f1e-2b6d8a7c3e10}");
  WriteBytes(folder + L"\\WPSettings.dat", std::string("\x0c\x00\x00\x00\x9a\x3f\x21\x07", 8));
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// A user's file on every test drive (M: to R:), so that none is taken for a device: an
// empty drive with an update label is a device whose update was interrupted.
inline void NoDevice() {
  for (wchar_t letter = L'M'; letter <= L'R'; ++letter) {
    const std::wstring root = std::wstring(1, letter) + L":\\";
    Empty(root);
    WriteBytes(root + L"notes.txt", "a user's notes");
  }
}

// Drive M: as a device in firmware-update mode: the old firmware and nothing else.
inline void OldFirmwareOnM(const std::string& bytes) {
  Empty(kRoot);
  WriteBytes(kRoot + L"firmware.bin", bytes);
}

}  // namespace TestDrive
