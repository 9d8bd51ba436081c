#include "updater/win32/Win32Copier.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "updater/core/FirmwareImages.h"
#include "updater/core/Volumes.h"
#include "updater/win32/Utf.h"
#include "updater/win32/Win32Volumes.h"

namespace Flashwell::Win32 {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  HANDLE Release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  bool Close() {
    bool closed = true;
    if (ok()) closed = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

StepResult Failure(DWORD error, const std::string& what = std::string()) {
  return {StepResult::Kind::Failed, what + ErrorText(error), static_cast<int>(error)};
}

class Win32Image : public OpenImage {
 public:
  Win32Image(std::string path, HANDLE file) : OpenImage(std::move(path)), file_(file) {}
  std::size_t Read(std::uint64_t offset, char* buffer, std::size_t size) const override {
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED at = {};
      at.Offset = static_cast<DWORD>(offset + done);
      at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20)), got = 0;
      if (!ReadFile(file_.get(), buffer + done, chunk, &got, &at)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) break;
        throw IOError(ErrorText(error), static_cast<int>(error));
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  Handle file_;
};

// The whole image, read from the open file.
bool ReadImage(const OpenImage& image, std::vector<char>& bytes, StepResult* failure) {
  bytes.clear();
  try {
    for (std::size_t got = 1; got;) {
      const std::size_t at = bytes.size();
      bytes.resize(at + (1u << 20));
      got = image.Read(at, bytes.data() + at, 1u << 20);
      bytes.resize(at + got);
    }
  } catch (const IOError& e) {
    *failure = {StepResult::Kind::Failed, e.what(), e.Code};
    return false;
  }
  return true;
}

// Renames the open file to path, never replacing an item there (ERROR_ALREADY_EXISTS then).
// The new name is given whole in the system's own form ("\??\M:\..."): a bare name is not
// taken relative to the file's folder everywhere, nor a Win32 path as one.
bool RenameOpenFile(HANDLE file, const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  DWORD length = size ? GetFullPathNameW(path.c_str(), size, full.data(), nullptr) : 0;
  if (!length || length >= size) return false;
  full.resize(length);
  std::wstring name = full.starts_with(L"\\\\?\\") ? L"\\??\\" + full.substr(4)
                      : full.starts_with(L"\\\\")    ? L"\\??\\UNC\\" + full.substr(2)
                                                   : L"\\??\\" + full;
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t), '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), rename->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

// Memory for unbuffered reads: VirtualAlloc's, which starts at a boundary far wider than a
// sector.
class AlignedBuffer {
 public:
  explicit AlignedBuffer(DWORD size) : p_(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
  ~AlignedBuffer() {
    if (p_) VirtualFree(p_, 0, MEM_RELEASE);
  }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  char* get() const { return static_cast<char*>(p_); }

 private:
  void* p_;
};

// The file at path opened for reading from the device itself: unbuffered, so that every read
// reaches the medium (ReadFromDevice).
HANDLE OpenUnbuffered(const std::wstring& path, const CopyHooks& hooks) {
  constexpr DWORD kFlags = FILE_FLAG_NO_BUFFERING;
  return hooks.OpenRead ? hooks.OpenRead(path, kFlags)
                        : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, kFlags, nullptr);
}

// Reads the file at path, open unbuffered (OpenUnbuffered), back from the device itself. The
// system's cache still holds what was just written, so a plain read would compare that with
// the source and miss what the device failed to store. Unbuffered reads are whole sectors of
// the volume, into a sector-aligned buffer, at whole-sector offsets; the last one asks for
// whole sectors and gets what is left of the file. Reads at most a chunk beyond most bytes;
// false with the error in *error when it cannot read.
bool ReadFromDevice(const Handle& file, const std::wstring& path, const CopyHooks& hooks, size_t most,
                    std::vector<char>& bytes, DWORD* error) {
  if (!file.ok()) return *error = GetLastError(), false;
  const DWORD sector = hooks.SectorSize ? hooks.SectorSize(path) : Win32Copier::SectorSizeOf(path);
  if (sector == 0) return *error = GetLastError(), false;
  const DWORD chunk = ((1u << 20) + sector - 1) / sector * sector;
  AlignedBuffer buffer(chunk);
  if (!buffer.get()) return *error = GetLastError(), false;
  bytes.clear();
  while (bytes.size() <= most) {
    DWORD got = 0;
    if (!(hooks.Read ? hooks.Read(file.get(), buffer.get(), chunk, &got)
                     : ReadFile(file.get(), buffer.get(), chunk, &got, nullptr)))
      return *error = GetLastError(), false;
    bytes.insert(bytes.end(), buffer.get(), buffer.get() + got);
    if (got == 0 || got % sector != 0) break;  // the end of the file
  }
  return true;
}

}  // namespace

DWORD Win32Copier::SectorSizeOf(const std::wstring& path) {
  std::vector<wchar_t> root(path.size() + 2, L'\0');
  DWORD perCluster = 0, sector = 0, free = 0, total = 0;
  if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())) ||
      !GetDiskFreeSpaceW(root.data(), &perCluster, &sector, &free, &total))
    return 0;
  return sector;
}

std::wstring WindowsDeviceName(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  std::wstring name = path.substr(cut == std::wstring::npos ? 0 : cut + 1);
  name.resize(std::min(name.find(L'.'), name.size()));  // whatever extension
  while (!name.empty() && name.back() == L' ') name.pop_back();
  for (wchar_t& c : name)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
    if (name == device) return name;
  // COM1 to COM9 and LPT1 to LPT9, and the same with the superscript digits 1, 2 and 3.
  const bool numbered = name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) &&
                        std::wstring_view(L"123456789\u00B9\u00B2\u00B3").find(name[3]) != std::wstring_view::npos;
  return numbered ? name : std::wstring();
}

std::shared_ptr<OpenImage> OpenImageFile(const std::string& path) {
  // Never opened: reading a device can wait for ever.
  if (const std::wstring device = WindowsDeviceName(Wide(path)); !device.empty())
    throw IOError("Windows takes the name for the device " + Utf8(device) + ", not for a file");
  Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.ok()) {
    const DWORD error = GetLastError();
    throw IOError(ErrorText(error), static_cast<int>(error));
  }
  // Read only when what the open reached is a file on a disk: a device or a pipe that a
  // name leads to (a link, another way of naming it) might never come to an end.
  switch (GetFileType(file.get())) {
    case FILE_TYPE_DISK: return std::make_shared<Win32Image>(path, file.Release());
    case FILE_TYPE_CHAR: throw IOError("it is a device, not a file");
    case FILE_TYPE_PIPE: throw IOError("it is a named pipe, not a file");
    default: throw IOError("it is not a file");
  }
}

StepResult Win32Copier::CopyVerified(const OpenImage& source, const std::wstring& volume, const CopyHooks& hooks) {
  std::vector<char> image;
  DWORD error = 0;
  if (StepResult failed; !ReadImage(source, image, &failed)) return failed;

  // Written under a name of Flashwell's own until it is checked, then given the image's name.
  const std::wstring target = WithTrailingSlash(volume) + Wide(kUnverifiedCopyName);
  const std::string name = FileNameOf(source.Path());
  const std::wstring named = WithTrailingSlash(volume) + Wide(name);
  // Open until the end and shared for reading and writing only: no one else can remove,
  // rename or replace the copy while it is checked and renamed, and what is removed below is
  // the copy.
  Handle out(CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!out.ok()) return Failure(GetLastError());  // nothing of ours there
  StepResult result;
  size_t written = 0;
  while (written < image.size() && result.ok()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(image.size() - written, 1u << 20)), put = 0;
    if (!WriteFile(out.get(), image.data() + written, chunk, &put, nullptr) || put == 0)
      result = Failure(GetLastError());
    written += put;
  }
  if (result.ok() && !(hooks.Flush ? hooks.Flush(out.get()) : FlushFileBuffers(out.get())))
    result = Failure(GetLastError());
  if (result.ok()) {
    if (hooks.AfterFlush) hooks.AfterFlush(target);
    std::vector<char> back;
    if (!ReadFromDevice(Handle(OpenUnbuffered(target, hooks)), target, hooks, image.size(), back, &error))
      result = Failure(error);
    else if (back != image)
      result = {StepResult::Kind::Mismatch, "the copy on the device differs from the firmware file", 0};
  }
  if (result.ok() && !RenameOpenFile(out.get(), named))
    result = Failure(GetLastError(), Utf8(target) + " could not be renamed to " + name + ": ");
  // Never leave a partial or bad image on the device, and never remove anything else: the
  // copy itself goes, from the volume it was written on, when its handle closes.
  if (!result.ok()) {
    FILE_DISPOSITION_INFO remove = {TRUE};
    SetFileInformationByHandle(out.get(), FileDispositionInfo, &remove, sizeof remove);
  }
  return result;
}

StepResult Win32Copier::CheckCopied(const OpenImage& source, const std::wstring& volume, const std::string& name,
                                    const CopyHooks& hooks) {
  std::vector<char> image, back;
  if (StepResult failed; !ReadImage(source, image, &failed)) return failed;
  const std::wstring path = WithTrailingSlash(volume) + Wide(name);
  const Handle file(OpenUnbuffered(path, hooks));
  // Only a file on the disk is read: a device that a name leads to (a serial port) might never
  // come to an end.
  if (file.ok() && GetFileType(file.get()) != FILE_TYPE_DISK)
    return {StepResult::Kind::Mismatch, name + " is no file on the device", 0};
  DWORD error = 0;
  if (!ReadFromDevice(file, path, hooks, image.size(), back, &error)) return Failure(error, name + ": ");
  if (back != image) return {StepResult::Kind::Mismatch, name + " on the device differs from the firmware file", 0};
  return {};
}

void Win32Copier::Start(std::shared_ptr<const OpenImage> image, const std::string& volume, StepDone done) {
  step_.Start([image = std::move(image), volume = Wide(volume)] { return CopyVerified(*image, volume); },
              std::move(done));
}

void Win32Copier::Check(std::shared_ptr<const OpenImage> image, const std::string& volume, const std::string& name,
                        StepDone done) {
  step_.Start([image = std::move(image), volume = Wide(volume), name] { return CheckCopied(*image, volume, name); },
              std::move(done));
}

}  // namespace Flashwell::Win32
