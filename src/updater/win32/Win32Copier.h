#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "updater/core/Services.h"
#include "updater/win32/BackgroundStep.h"

namespace Flashwell::Win32 {

// Where tests stand in for the device: Flush flushes the written file (default
// FlushFileBuffers); AfterFlush runs between the flush and the read-back. The read-back
// opens the copy with OpenRead (default CreateFileW for reading, sharing everything, with
// the flags given), reads it with Read (default ReadFile) and asks SectorSize for the sector
// size of the copy's volume (default: the volume's, asked of the system).
struct CopyHooks {
  std::function<BOOL(HANDLE)> Flush = {};
  std::function<void(const std::wstring& copy)> AfterFlush = {};
  std::function<HANDLE(const std::wstring& path, DWORD flags)> OpenRead = {};
  std::function<BOOL(HANDLE file, void* buffer, DWORD size, DWORD* got)> Read = {};
  std::function<DWORD(const std::wstring& path)> SectorSize = {};
};

// Opens the file at path (UTF-8) for reading, shared for reading only: while it is held, no
// one can change, rename or delete it, through whatever path leads to it (the device's old
// firmware reached through another drive name or folder among them: its delete is refused).
// Throws IOError with the system's message and error number when it cannot, and with the
// reason when what path names is no file on a disk: a name Windows takes for a device
// (WindowsDeviceName) is refused without being opened, and anything else the open reaches
// that is not a disk's file (a device or a pipe behind a link) before it is read.
std::shared_ptr<OpenImage> OpenImageFile(const std::string& path);

// The device that Windows takes the last component of path for, whatever its extension and
// with the spaces before the extension dropped, letter case aside: CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM1 to COM9 and LPT1 to LPT9 (also with the digits written as superscripts 1 to 3,
// which some versions of Windows read as digits), in capitals ("COM1" for "com1 .bin"). Empty
// for the name of a file.
std::wstring WindowsDeviceName(const std::wstring& path);

// Writes the image, read from the open file, onto the volume with write-through as a new file
// named kUnverifiedCopyName (one of that name already there is never overwritten), flushes it
// to the device, reads it back from the device (unbuffered, past the system's cache, which
// still holds what was written), compares it with the image and then renames it to the
// image's own name (an item of that name is never replaced). The copy stays open meanwhile,
// so no one else can remove, rename or replace it. A failed or differing copy is removed
// through its own handle: the file written, on the volume it was written on, and nothing that
// has its name now.
class Win32Copier : public Copier {
 public:
  std::shared_ptr<OpenImage> Open(const std::string& path) override { return OpenImageFile(path); }
  void Start(std::shared_ptr<const OpenImage> image, const std::string& volume, StepDone done) override;
  void Check(std::shared_ptr<const OpenImage> image, const std::string& volume, const std::string& name,
             StepDone done) override;

  // The copy itself, on the calling thread.
  static StepResult CopyVerified(const OpenImage& image, const std::wstring& volume, const CopyHooks& hooks = {});
  // The check of an image found on the volume (Copier::Check), on the calling thread: the item
  // name read back unbuffered, as the copy is, when it is a file on the disk.
  static StepResult CheckCopied(const OpenImage& image, const std::wstring& volume, const std::string& name,
                                const CopyHooks& hooks = {});
  // The sector size of the volume that holds path: unbuffered reads of a file there are
  // whole multiples of it. 0 when the system cannot tell.
  static DWORD SectorSizeOf(const std::wstring& path);

 private:
  BackgroundStep step_;
};

}  // namespace Flashwell::Win32
