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
