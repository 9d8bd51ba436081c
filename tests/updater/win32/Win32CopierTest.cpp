#include "updater/win32/Win32Copier.h"

#include <gtest/gtest.h>

#include <optional>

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
  StepResult result = Win32Copier::CopyVerified(source, L"M:\\");
  EXPECT_TRUE(result.ok()) << result.Reason;
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\OrivenFW2.12.bin"), image);
}

// The copy goes into the folder M:\vol\ here, so that a case can put another folder in its place.
TEST_F(Win32CopierTest, WritesFlushesComparesAndRemovesOnlyItsOwnCopy) {
  const std::wstring vol = L"M:\\vol\\", before = L"M:\\vol-before\\", copy = vol + L"OrivenFW2.12.bin";
  const std::string mine = "a user's own file that happens to have the image's name";
  int flushes = 0;
  bool removedByOthers = false;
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
    bool already;  // a file of the image's name is on the volume before the copy
    StepResult::Kind outcome;
    DWORD code;
    std::string bytes;  // of the volume's file of the image's name afterwards
  } cases[] = {
      {"copied, flushed and read back equal", {[&](HANDLE f) { return ++flushes, FlushFileBuffers(f); }}, false,
       StepResult::Kind::Ok, 0, image},
      {"the flush fails", {[](HANDLE) { return SetLastError(ERROR_WRITE_FAULT), FALSE; }}, false,
       StepResult::Kind::Failed, ERROR_WRITE_FAULT, "<missing>"},
      {"the device stores other bytes", {{}, [&](const std::wstring& c) { change(c, "X"); }}, false,
       StepResult::Kind::Mismatch, 0, "<missing>"},
      {"no one removes or replaces the copy while it is checked",
       {{}, [&](const std::wstring& c) {
          removedByOthers = DeleteFileW(c.c_str()) || MoveFileW(c.c_str(), (c + L".old").c_str());
          TestDrive::WriteBytes(c, mine);
        }},
       false, StepResult::Kind::Ok, 0, image},
      {"a file of that name is already there", {}, true, StepResult::Kind::Failed, ERROR_FILE_EXISTS, mine},
      {"another folder in its place before the read-back",
       {{}, [&](const std::wstring& c) {
          change(c, "X");  // the written copy is bad
          MoveFileW(vol.c_str(), before.c_str());
          CreateDirectoryW(vol.c_str(), nullptr);
          TestDrive::WriteBytes(c, mine);
        }},
       false, StepResult::Kind::Mismatch, 0, mine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDrive::Empty(TestDrive::kRoot);
    CreateDirectoryW(vol.c_str(), nullptr);
    if (c.already) TestDrive::WriteBytes(copy, mine);
    StepResult result = Win32Copier::CopyVerified(source, vol, c.hooks);
    EXPECT_EQ(result.Outcome, c.outcome) << result.Reason;
    EXPECT_EQ(static_cast<DWORD>(result.Code), c.code);
    EXPECT_EQ(TestDrive::ReadBytes(copy), c.bytes);
    EXPECT_FALSE(removedByOthers);
  }
  EXPECT_EQ(flushes, 1);
}

TEST_F(Win32CopierTest, AMissingSourceFailsWithTheSystemsReasonAndWritesNothing) {
  StepResult result = Win32Copier::CopyVerified(folder + L"none.bin", L"M:\\");
  EXPECT_EQ(result.Outcome, StepResult::Kind::Failed);
  EXPECT_EQ(result.Code, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(result.Reason.empty());
  EXPECT_FALSE(TestDrive::Exists(L"M:\\none.bin"));
}

TEST_F(Win32CopierTest, AVolumeThatCannotBeWrittenFails) {
  StepResult result = Win32Copier::CopyVerified(source, L"X:\\");
  EXPECT_EQ(result.Outcome, StepResult::Kind::Failed);
  EXPECT_FALSE(result.Reason.empty());
}

TEST_F(Win32CopierTest, ResultArrivesOnTheThreadThatStartedTheCopy) {
  std::optional<StepResult> done;
  DWORD doneThread = 0;
  Win32Copier copier;
  copier.Start(Flashwell::Win32::Utf8(source), "M:\\", [&](const StepResult& r) {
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
    copier.Start(Flashwell::Win32::Utf8(source), "M:\\", [&](const StepResult&) { called = true; });
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_FALSE(called);
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\OrivenFW2.12.bin"), image);  // finished, not partial
}
