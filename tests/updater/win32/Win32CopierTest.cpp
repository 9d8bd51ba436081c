#include "updater/win32/Win32Copier.h"

#include <gtest/gtest.h>

#include <map>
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

TEST_F(Win32CopierTest, AMissingImageCannotBeOpenedAndSaysWhy) {
  try {
    OpenImageFile(Utf8(folder + L"none.bin"));
    ADD_FAILURE() << "opened";
  } catch (const IOError& e) {
    EXPECT_EQ(e.Code, ERROR_FILE_NOT_FOUND);
    EXPECT_STRNE(e.what(), "");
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
