#pragma once

#include <memory>
#include <string>
#include <vector>

#include "updater/core/Volumes.h"
#include "updater/win32/Kernel32.h"

namespace Flashwell::Win32 {

// The machine's drives as Flashwell's volumes. Volume 0 is the system drive; the other
// drives follow in the order of their letters. A volume's path is its root ("M:\").
class Win32Volumes : public VolumeFiles {
 public:
  int VolumeCount() override;
  std::string VolumePath(int i) override;
  // Every item, hidden and system items included, as on Linux, but for the system's own
  // folders (a real "System Volume Information" folder and the like: IsSystemFolderName).
  // Under wine only, the files in which wine keeps a drive folder's label and serial number
  // (".windows-label", ".windows-serial") are left out too: to a Windows program they are
  // the volume's label and serial, not items on it.
  std::vector<std::string> TopLevelNames(const std::string& volume) override;
  // The label of the volume that holds the path, found with GetVolumePathNameW, so that a
  // volume mounted in a folder is named correctly. Empty when a query fails.
  std::string VolumeLabel(const std::string& volume) override;
  bool IsFolder(const std::string& volume, const std::string& name) override;
  void BeginScan() override;
  void EndScan() override;

  // The volume serial number ("1234-ABCD") of the volume whose root volume is.
  std::string VolumeIdentity(const std::string& volume) override;
  // When the item stays, *why is the item's name and the system's message for the error.
  bool RemoveTopLevelItem(const std::string& volume, const std::string& name, std::string* why = nullptr) override;
  bool IgnoresCase(const std::string& volume) override;
  // Always: the Windows API takes no other name on any file system.
  bool TakesOnlyWindowsNames(const std::string& volume) override;
  bool FileExists(const std::string& path) override;
  // The serial number of the volume that holds the file, read from the opened file
  // (GetFileInformationByHandle): links, other drive names (subst) and folders in which
  // the volume is mounted all lead to the volume itself.
  std::string IdentityOfFile(const std::string& path) override;
  // A drive letter names one volume, and nothing is mounted over a volume: never covered.
  CoveredMount CoveredMountOf(const std::string& identity) override;
  // GetDiskFreeSpaceExW for the bytes available to the caller, GetDiskFreeSpaceW for the
  // cluster size.
  Space FreeSpace(const std::string& volume) override;
  std::uint64_t ItemSize(const std::string& volume, const std::string& name) override;

  // The drive roots, system drive first.
  static std::vector<std::wstring> DriveRoots();
  // The root of the volume that holds path ("M:\", or a mount folder), empty on failure.
  static std::wstring VolumeRootOf(const std::wstring& path);

 private:
  std::unique_ptr<ErrorModeGuard> guard_;
};

// path with exactly one trailing backslash.
std::wstring WithTrailingSlash(std::wstring path);

}  // namespace Flashwell::Win32
