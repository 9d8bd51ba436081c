/*
 * Checks that Win32Ejector maps a drive path to the device of its volume, and that ejecting fails
 * with a reason on a folder mapped as a drive, both called directly and through Start, whose
 * callback runs while this thread's messages are dispatched.
 */
#include "updater/win32/Win32Ejector.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Flashwell;
using namespace Flashwell::Win32;

TEST(Win32EjectorTest, OpensTheVolumeDeviceOfADrive) {
  EXPECT_EQ(Win32Ejector::DeviceOf(L"M:\\"), L"\\\\.\\M:");
  // Only the drive letter counts: a folder below the root names the same device.
  EXPECT_EQ(Win32Ejector::DeviceOf(L"M:\\sub\\"), L"\\\\.\\M:");
}

// A folder mapped as a drive cannot be ejected: the failure is reported with a reason,
// never taken for success.
TEST(Win32EjectorTest, AFailingEjectIsReported) {
  StepResult direct = Win32Ejector::Eject(L"M:\\");
  EXPECT_EQ(direct.Outcome, StepResult::Kind::Failed);
  EXPECT_FALSE(direct.Reason.empty());

  StepResult gone = Win32Ejector::Eject(L"X:\\");
  EXPECT_EQ(gone.Outcome, StepResult::Kind::Failed);

  std::optional<StepResult> done;
  Win32Ejector ejector;
  ejector.Start("M:\\", [&](const StepResult& r) { done = r; });
  // Dispatches messages up to 1000 rounds, 10 ms apart, until the callback has set done.
  for (int i = 0; i < 1000 && !done; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!done) Sleep(10);
  }
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->Outcome, StepResult::Kind::Failed);
  EXPECT_FALSE(done->Reason.empty());
}
