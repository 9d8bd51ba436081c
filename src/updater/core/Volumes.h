#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Flashwell's view of the machine's volumes. Plain C++ without Qt, shared by every
// front end. Paths and names are UTF-8 text.
namespace Flashwell {

// A failure of the file system or of a platform call. what() is the reason the user is
// shown after "Error: "; Code is the system's error number when there is one (else 0).
class IOError : public std::runtime_error {
 public:
  explicit IOError(const std::string& reason, int code = 0) : std::runtime_error(reason), Code(code) {}
  int Code;
};

// The mounted volumes, in the system's order. Volume 0 is the start-up volume (the
// root file system, or the system drive); the device is never looked for there.
// Every call asks the system anew: volumes come and go between two calls.
class VolumeSource {
 public:
  virtual ~VolumeSource() = default;

  // Number of mounted volumes, the start-up volume included.
  virtual int VolumeCount() = 0;
  // Path of volume i (its mount point or drive root), or empty when the volume has
  // gone meanwhile or i is out of range. Never throws.
  virtual std::string VolumePath(int i) = 0;
  // Names of the items in the volume's top folder, as the system lists them ("." and
  // ".." excluded, hidden and system items included), without the folders the operating
  // system keeps there for itself (IsSystemFolderName, real folders only): they are not
  // the user's, and nothing the steps do reaches them. Throws IOError when the folder
  // cannot be read.
  virtual std::vector<std::string> TopLevelNames(const std::string& volume) = 0;
  // The volume's label; empty when the system gives none or the query fails. Never throws.
  virtual std::string VolumeLabel(const std::string& volume) = 0;
  // True when the top-level item name of the volume is a folder (a link to a folder counts
  // as one). False when it is no folder or cannot be told. Never throws.
  virtual bool IsFolder(const std::string& volume, const std::string& name) = 0;

  // Called before and after a scan over the volumes (the label query comes after
  // EndScan). A platform that must keep the system from showing its own error boxes
  // for drives without a medium brackets the scan here; the default does nothing.
  virtual void BeginScan() {}
  virtual void EndScan() {}
};

// What the wizard does on the device volume besides finding it.
class VolumeFiles : public VolumeSource {
 public:
  // Which file system is mounted at volume: its device number on Linux, its volume
  // serial number on Windows, as text. Two mounts of one file system give the same
  // text, another file system at the same place gives another. Empty when volume is
  // not (or no longer) a mounted volume's root, or the system cannot tell. Never throws.
  virtual std::string VolumeIdentity(const std::string& volume) = 0;
  // Removes one top-level item of the volume: a file, a symbolic link itself (never
  // what it points to) or an empty folder. Never removes anything recursively. Gives
  // false when the item is still there afterwards (a non-empty folder, a refusal); then
  // *why, when given, says why in the system's words (a read-only volume, an item in use,
  // no permission), or stays empty when the system gave no error. Throws IOError only when
  // the volume itself cannot be reached.
  virtual bool RemoveTopLevelItem(const std::string& volume, const std::string& name, std::string* why = nullptr) = 0;
  // True when the volume's file system treats names without regard to letter case
  // (FAT, exFAT, NTFS), so that "FW.BIN" and "fw.bin" name the same item.
  virtual bool IgnoresCase(const std::string& volume) = 0;
  // True when the volume's file system takes only the names that Windows allows (FAT, exFAT,
  // NTFS): see WindowsNameProblem.
  virtual bool TakesOnlyWindowsNames(const std::string& volume) = 0;
  // True when path names an existing item other than a folder (links followed): a named
  // pipe or a device counts, to be refused with its reason when it is opened. Never throws.
  virtual bool FileExists(const std::string& path) = 0;
  // The identity (as VolumeIdentity gives it) of the file system that holds the file at
  // path, after following links: the volume's own identity for a file that lies on it,
  // however the path reaches it (a link, another mount of the same file system, another
  // name of the drive). Throws IOError when the file cannot be reached.
  virtual std::string IdentityOfFile(const std::string& path) = 0;
  // True when the file at path lies on the file system with identity: directly (as
  // IdentityOfFile tells) or, where the platform can tell, inside a file system image that
  // lies there, mounted through a loop device. Throws IOError when the file cannot be reached.
  virtual bool FileLiesOn(const std::string& path, const std::string& identity) {
    return IdentityOfFile(path) == identity;
  }
  // A place where the file system with identity is still mounted but cannot be reached,
  // because another volume is mounted over it (at that place or at a folder above it):
  // Path, the hidden mount, and Cover, where the volume over it is mounted. Both empty
  // when there is no such place. Never throws.
  struct CoveredMount {
    std::string Path, Cover;
  };
  virtual CoveredMount CoveredMountOf(const std::string& identity) = 0;

  // Room for new files on the volume: the bytes available to the user and the unit in
  // which the file system hands them out (a file takes whole units). Throws IOError when
  // the system cannot tell.
  struct Space {
    std::uint64_t Available = 0;
    std::uint64_t Unit = 1;
  };
  virtual Space FreeSpace(const std::string& volume) = 0;
  // Size in bytes of the top-level file name on the volume; 0 when it is no file or cannot
  // be read. Never throws.
  virtual std::uint64_t ItemSize(const std::string& volume, const std::string& name) = 0;
};

}  // namespace Flashwell
