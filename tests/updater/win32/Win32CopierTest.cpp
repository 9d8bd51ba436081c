#include "updater/win32/Win32Copier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "updater/core/FirmwareImages.h"
#include "updater/core/Volumes.h"
#include "updater/win32/TestDrive.h"
#include "updater/win32/Utf.h"

using namespace Flashwell;
using namespace Flashwell::Win32;

namespace {

std::wstring TempFolder() {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  std::wstring folder = std::wstring(path) + L"flashwell-copier\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Handles this thread's messages until done holds a result (or a few seconds pass).
void PumpUntil(const std::optional<StepResult>& done) {
  for (int i = 0; i < 500 && !done; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!done) Sleep(10);
  }
}

class Win32CopierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestDrive::Empty(TestDrive::kRoot);
    folder = TempFolder();
    TestDrive::Empty(folder);
    image.resize(300000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + i / 251);
    source = folder + L"OrivenFW2.12.bin";
    TestDrive::WriteBytes(source, image);
  }
  std::wstring folder, source;
  std::string image;
};

}  // namespace

TEST_F(Win32CopierTest, CopiesTheImageUnderItsOwnNameAndChecksIt) {
  StepResult result = Win32Copier::CopyVerified(*OpenImageFile(Utf8(source)), L"M:\\");
  EXPECT_TRUE(result.ok()) << result.Reason;
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\OrivenFW2.12.bin"), image);
  EXPECT_FALSE(TestDrive::Exists(L"M:\\" + Wide(kUnverifiedCopyName)));
}

// The copy is written under Flashwell's own name, checked, and only then given the image's
// name; whatever fails, it removes only what it wrote, and it never overwrites an item of
// either name. The copy goes into the folder M:\vol\ here, so that a case can put another
// folder in its place.
TEST_F(Win32CopierTest, WritesFlushesComparesRenamesAndRemovesOnlyItsOwnCopy) {
  const std::wstring vol = L"M:\\vol\\", before = L"M:\\vol-before\\";
  const std::wstring named = L"OrivenFW2.12.bin", unverified = Wide(kUnverifiedCopyName);
  const std::string mine = "a user's own file that happens to have the name";
  using Volume = std::map<std::wstring, std::string>;
  int flushes = 0;
  bool removedByOthers = false;
  std::vector<std::wstring> seen;  // the copy as the hooks see it
  const auto change = [](const std::wstring& path, const char* bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD put = 0;
    SetFilePointer(file, 150000, nullptr, FILE_BEGIN);
    WriteFile(file, bytes, 1, &put, nullptr);
    CloseHandle(file);
  };
  const struct {
    const char* what;
    CopyHooks hooks;
    std::wstring already;  // a file of this name is on the volume before the copy
    StepResult::Kind outcome;
    DWORD code;
    Volume after;  // the volume afterwards
  } cases[] = {
      {"copied, flushed, read back equal and renamed",
       {[&](HANDLE f) { return ++flushes, FlushFileBuffers(f); }, [&](const std::wstring& c) { seen.push_back(c); }},
       {}, StepResult::Kind::Ok, 0, {{named, image}}},
      {"the flush fails", {[](HANDLE) { return SetLastError(ERROR_WRITE_FAULT), FALSE; }}, {},
       StepResult::Kind::Failed, ERROR_WRITE_FAULT, {}},
      {"the device stores other bytes", {{}, [&](const std::wstring& c) { change(c, "X"); }}, {},
       StepResult::Kind::Mismatch, 0, {}},
      {"no one removes or replaces the copy while it is checked",
       {{}, [&](const std::wstring& c) {
          removedByOthers = DeleteFileW(c.c_str()) || MoveFileW(c.c_str(), (c + L".old").c_str());
          TestDrive::WriteBytes(c, mine);
        }},
       {}, StepResult::Kind::Ok, 0, {{named, image}}},
      {"a file of the image's name is already there", {}, named, StepResult::Kind::Failed, ERROR_ALREADY_EXISTS,
       {{named, mine}}},
      {"a file of the image's name appears during the copy",
       {{}, [&](const std::wstring&) { TestDrive::WriteBytes(vol + named, mine); }}, {}, StepResult::Kind::Failed,
       ERROR_ALREADY_EXISTS, {{named, mine}}},
      {"an item of the copy's own name is already there", {}, unverified, StepResult::Kind::Failed, ERROR_FILE_EXISTS,
       {{unverified, mine}}},
      {"another folder in its place before the read-back",
       {{}, [&](const std::wstring& c) {
          change(c, "X");  // the written copy is bad
          MoveFileW(vol.c_str(), before.c_str());
          CreateDirectoryW(vol.c_str(), nullptr);
          TestDrive::WriteBytes(c, mine);
        }},
       {}, StepResult::Kind::Mismatch, 0, {{unverified, mine}}},
  };
  const auto contents = [](const std::wstring& folder) {
    Volume found;
    WIN32_FIND_DATAW item;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      const std::wstring name = item.cFileName;
      if (name != L"." && name != L"..") found[name] = TestDrive::ReadBytes(folder + name);
    } while (FindNextFileW(search, &item));
    FindClose(search);
    return found;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDrive::Empty(TestDrive::kRoot);
    CreateDirectoryW(vol.c_str(), nullptr);
    if (!c.already.empty()) TestDrive::WriteBytes(vol + c.already, mine);
    StepResult result = Win32Copier::CopyVerified(*OpenImageFile(Utf8(source)), vol, c.hooks);
    EXPECT_EQ(result.Outcome, c.outcome) << result.Reason;
    EXPECT_EQ(static_cast<DWORD>(result.Code), c.code);
    EXPECT_EQ(contents(vol), c.after);
    EXPECT_FALSE(removedByOthers);
  }
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(seen, std::vector<std::wstring>{vol + unverified});  // checked under its own name
}

namespace {

// The device under the copier, as its read-back meets it. The copier writes through the
// system's cache, and the file it wrote stands for what the cache holds; what the medium
// holds is a file of its own, made from what was written once it is flushed, with the
// damage the device did. A buffered open of the copy reads the cache; an unbuffered one
// reads the medium, and only whole sectors into a sector-aligned buffer at whole-sector
// offsets, as Windows demands. (Wine does neither: it reads a file opened unbuffered
// through its cache like any other and takes reads of any size and place.)
class Medium {
 public:
  Medium(std::wstring file, DWORD sector, std::function<void(std::string&)> damage)
      : file_(std::move(file)), sector_(sector), damage_(std::move(damage)) {}

  CopyHooks Hooks() {
    return {[this](HANDLE f) { return ++flushes_, FlushFileBuffers(f); },
            [this](const std::wstring& copy) {
              std::string stored = WrittenBytes(copy);
              if (damage_) damage_(stored);
              TestDrive::WriteBytes(file_, stored);
            },
            [this](const std::wstring& path, DWORD flags) {
              flushedBeforeOpen = flushes_;
              const bool past = flags & FILE_FLAG_NO_BUFFERING;
              HANDLE h = CreateFileW((past ? file_ : path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     flags, nullptr);
              unbuffered_ = past ? h : nullptr;
              return h;
            },
            [this](HANDLE f, void* buffer, DWORD size, DWORD* got) {
              if (f == unbuffered_) {
                LARGE_INTEGER at = {}, none = {};
                SetFilePointerEx(f, none, &at, FILE_CURRENT);
                if (reinterpret_cast<uintptr_t>(buffer) % sector_ || size % sector_ || at.QuadPart % sector_)
                  return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
                ++mediumReads;
              }
              return ReadFile(f, buffer, size, got, nullptr);
            },
            [this](const std::wstring&) { return sector_; }};
  }
  int flushedBeforeOpen = -1, mediumReads = 0;

 private:
  // What the copier wrote, read beside its handle, which lets others read and write.
  static std::string WrittenBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got)
      bytes.append(buffer, got);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return bytes;
  }

  std::wstring file_;
  DWORD sector_;
  std::function<void(std::string&)> damage_;
  int flushes_ = 0;
  HANDLE unbuffered_ = nullptr;
};

}  // namespace

// The read-back reads what the device stored, not what the system's cache still holds of the
// write: damage on the medium after the flush anywhere in the copy, its last partial sector
// too, is a mismatch, and the bad copy is removed; a medium that holds what was written gives
// the image under its name, whatever the image's size against the volume's sectors.
TEST_F(Win32CopierTest, ReadsTheCopyBackFromTheMediumPastTheCache) {
  const auto zero = [](size_t at, size_t n) { return [=](std::string& s) { s.replace(at, n, n, '\0'); }; };
  const auto flip = [](size_t back) { return [=](std::string& s) { s[s.size() - back] ^= 0x5a; }; };
  const struct {
    const char* what;
    size_t size;
    DWORD sector;
    std::function<void(std::string&)> damage;
    StepResult::Kind outcome;
  } cases[] = {
      {"the medium holds what was written", 300000, 4096, {}, StepResult::Kind::Ok},
      {"1 KiB zeroed on the medium after the flush", 300000, 4096, zero(150000, 1024), StepResult::Kind::Mismatch},
      {"its last byte changed, in the last partial sector", 300000, 512, flip(1), StepResult::Kind::Mismatch},
      {"a byte more on the medium", 300000, 512, [](std::string& s) { s += 'x'; }, StepResult::Kind::Mismatch},
      {"a byte fewer on the medium", 300000, 512, [](std::string& s) { s.pop_back(); }, StepResult::Kind::Mismatch},
      {"whole sectors", 8192, 4096, {}, StepResult::Kind::Ok},
      {"whole sectors, the last one damaged", 8192, 4096, flip(100), StepResult::Kind::Mismatch},
      {"4,608 bytes on 4 KiB sectors: the last read ends on a 512-byte boundary", 4608, 4096, {},
       StepResult::Kind::Ok},
      {"less than a sector", 100, 4096, {}, StepResult::Kind::Ok},
      {"less than a sector, damaged", 100, 4096, zero(0, 1), StepResult::Kind::Mismatch},
      {"more than one read's worth", (1u << 20) + 3, 512, {}, StepResult::Kind::Ok},
      {"more than one read's worth, damaged in the second", (1u << 20) + 3, 512, flip(2), StepResult::Kind::Mismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDrive::Empty(TestDrive::kRoot);
    std::string bytes(c.size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + i / 509 + 1);
    TestDrive::WriteBytes(source, bytes);
    Medium medium(folder + L"medium", c.sector, c.damage);
    StepResult result = Win32Copier::CopyVerified(*OpenImageFile(Utf8(source)), L"M:\\", medium.Hooks());
    EXPECT_EQ(result.Outcome, c.outcome) << result.Reason;
    EXPECT_EQ(medium.flushedBeforeOpen, 1);  // read back once flushed
    EXPECT_GT(medium.mediumReads, 0);
    EXPECT_EQ(TestDrive::ReadBytes(L"M:\\OrivenFW2.12.bin"), result.ok() ? bytes : "<missing>");
    EXPECT_FALSE(TestDrive::Exists(L"M:\\" + Wide(kUnverifiedCopyName)));
  }
}

TEST_F(Win32CopierTest, TheSectorSizeIsAskedOfTheVolume) {
  const DWORD sector = Win32Copier::SectorSizeOf(source);
  EXPECT_GE(sector, 512u);
  EXPECT_EQ(sector & (sector - 1), 0u);
  EXPECT_EQ(Win32Copier::SectorSizeOf(L"M:\\OrivenFW2.12.bin"), Win32Copier::SectorSizeOf(L"M:\\"));
  EXPECT_EQ(Win32Copier::SectorSizeOf(L"X:\\none.bin"), 0u);  // no such drive
}

TEST_F(Win32CopierTest, AMissingImageCannotBeOpenedAndSaysWhy) {
  try {
    OpenImageFile(Utf8(folder + L"none.bin"));
    ADD_FAILURE() << "opened";
  } catch (const IOError& e) {
    EXPECT_EQ(e.Code, ERROR_FILE_NOT_FOUND);
    EXPECT_STRNE(e.what(), "");
  }
}

// A name Windows takes for a device, whatever its extension, letter case and spaces before the
// extension, is never opened (reading a serial port waits for ever; the null device reads as
// an empty image), and neither is a file on a disk read whose name only looks like a device's.
// What the open reaches is read only when it is a disk's file: a link to a device is refused
// too. The files of device names are made here by their full \\?\ paths, which Windows takes
// as they stand; what is refused stays the user's, free to be renamed and deleted at once.
TEST_F(Win32CopierTest, OnlyAFileOnADiskIsOpenedAsAnImage) {
  const struct {
    std::wstring name;
    std::string refusal;  // empty: opened
  } cases[] = {
      {L"COM1.bin", "Windows takes the name for the device COM1, not for a file"},
      {L"com9.BIN", "Windows takes the name for the device COM9, not for a file"},
      {L"nul.bin", "Windows takes the name for the device NUL, not for a file"},
      {L"Nul", "Windows takes the name for the device NUL, not for a file"},
      {L"con.tar.bin", "Windows takes the name for the device CON, not for a file"},
      {L"Aux  .bin", "Windows takes the name for the device AUX, not for a file"},
      {L"prn..bin", "Windows takes the name for the device PRN, not for a file"},
      {L"lpt1 .bin", "Windows takes the name for the device LPT1, not for a file"},
      {L"CONIN$.bin", "Windows takes the name for the device CONIN$, not for a file"},
      {L"conout$.bin", "Windows takes the name for the device CONOUT$, not for a file"},
      {L"com\u00B9.bin", "Windows takes the name for the device COM\u00B9, not for a file"},
      {L"LPT\u00B3.bin", "Windows takes the name for the device LPT\u00B3, not for a file"},
      {L"COM10.bin", ""},
      {L"COM.bin", ""},
      {L"LPTX.bin", ""},
      {L"console.bin", ""},
      {L"xnul.bin", ""},
      {L"com\u2074.bin", ""},  // a superscript 4: no port
  };
  const std::string image = "QVFW-HEADER:  2.12        " + std::string(100, 'x');
  const std::wstring full = L"\\\\?\\" + folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.name));
    TestDrive::WriteBytes(full + c.name, image);
    ASSERT_EQ(TestDrive::ReadBytes(full + c.name), image);
    try {
      std::shared_ptr<OpenImage> opened = OpenImageFile(Utf8(folder + c.name));
      EXPECT_EQ(c.refusal, "") << "opened";
      char bytes[64] = {};
      EXPECT_EQ(std::string(bytes, opened->Read(0, bytes, sizeof bytes)), image.substr(0, sizeof bytes));
    } catch (const IOError& e) {
      EXPECT_EQ(e.what(), c.refusal);
      EXPECT_TRUE(MoveFileW((full + c.name).c_str(), (full + L"renamed").c_str())) << GetLastError();
      EXPECT_TRUE(DeleteFileW((full + L"renamed").c_str())) << GetLastError();
    }
    DeleteFileW((full + c.name).c_str());
  }
  // Only the name's last component counts: a folder may be called like a device.
  CreateDirectoryW((full + L"COM1").c_str(), nullptr);
  TestDrive::WriteBytes(full + L"COM1\\fw.bin", image);
  EXPECT_NO_THROW(OpenImageFile(Utf8(folder + L"COM1\\fw.bin")));
  TestDrive::Empty(full + L"COM1\\");
  RemoveDirectoryW((full + L"COM1").c_str());

  // The null device behind a link that wine-prefix.sh made: opened, and refused unread.
  try {
    OpenImageFile("C:\\null-link.bin");
    ADD_FAILURE() << "opened";
  } catch (const IOError& e) {
    EXPECT_STREQ(e.what(), "it is a device, not a file");
  }
}

// While the image is held open, no one can delete, rename or change it, by whatever path:
// the copy takes what was chosen. Let go, it is the user's again.
TEST_F(Win32CopierTest, TheOpenImageCanBeNeitherDeletedNorChanged) {
  std::shared_ptr<OpenImage> held = OpenImageFile(Utf8(source));
  EXPECT_FALSE(DeleteFileW(source.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(source.c_str(), (folder + L"moved.bin").c_str()));
  HANDLE writer = CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_TRUE(Win32Copier::CopyVerified(*held, L"M:\\").ok());
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\OrivenFW2.12.bin"), image);
  held.reset();
  EXPECT_TRUE(DeleteFileW(source.c_str()));
}

TEST_F(Win32CopierTest, AVolumeThatCannotBeWrittenFails) {
  StepResult result = Win32Copier::CopyVerified(*OpenImageFile(Utf8(source)), L"X:\\");
  EXPECT_EQ(result.Outcome, StepResult::Kind::Failed);
  EXPECT_FALSE(result.Reason.empty());
}

TEST_F(Win32CopierTest, ResultArrivesOnTheThreadThatStartedTheCopy) {
  std::optional<StepResult> done;
  DWORD doneThread = 0;
  Win32Copier copier;
  copier.Start(copier.Open(Utf8(source)), "M:\\", [&](const StepResult& r) {
    done = r;
    doneThread = GetCurrentThreadId();
  });
  PumpUntil(done);
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(done->ok()) << done->Reason;
  EXPECT_EQ(doneThread, GetCurrentThreadId());
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\OrivenFW2.12.bin"), image);
}

TEST_F(Win32CopierTest, EndingTheCopierWaitsForTheCopyAndDropsItsResult) {
  bool called = false;
  {
    Win32Copier copier;
    copier.Start(copier.Open(Utf8(source)), "M:\\", [&](const StepResult&) { called = true; });
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_FALSE(called);
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\OrivenFW2.12.bin"), image);  // finished, not partial
}

// An image found on the volume is read back from the device and compared with the chosen one:
// equal, a byte off, one byte longer; one that is missing cannot be read, and a name Windows
// takes for a device is no file there (it is not read). Nothing is written or removed.
TEST_F(Win32CopierTest, ChecksAnImageFoundOnTheVolume) {
  std::string other = image, longer = image + "x";
  other[299999] = '!';
  TestDrive::WriteBytes(L"M:\\equal.bin", image);
  TestDrive::WriteBytes(L"M:\\other.bin", other);
  TestDrive::WriteBytes(L"M:\\longer.bin", longer);
  const struct {
    const char* name;
    StepResult::Kind outcome;
  } cases[] = {
      {"equal.bin", StepResult::Kind::Ok},
      {"other.bin", StepResult::Kind::Mismatch},
      {"longer.bin", StepResult::Kind::Mismatch},
      {"missing.bin", StepResult::Kind::Failed},
      {"COM1.bin", StepResult::Kind::Mismatch},
  };
  const std::shared_ptr<OpenImage> held = OpenImageFile(Utf8(source));
  for (const auto& c : cases) {
    const StepResult r = Win32Copier::CheckCopied(*held, L"M:\\", c.name);
    EXPECT_EQ(r.Outcome, c.outcome) << c.name << ": " << r.Reason;
    EXPECT_FALSE(r.CacheOnly) << c.name;
  }
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\equal.bin"), image);
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\other.bin"), other);
  EXPECT_FALSE(TestDrive::Exists(L"M:\\" + Wide(kUnverifiedCopyName)));
}
