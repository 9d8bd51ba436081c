/*
 * Tests of RunProcess: arguments reach the program literally, and ordinary exits, start failures
 * and time-outs yield distinct exit codes.
 */
#include "platform/RunProcess.h"

#include <gtest/gtest.h>

namespace {

using Platform::RunProcess;

TEST(RunProcess, ArgumentsReachTheProgramVerbatim) {
  const auto r = RunProcess("echo", {"/media/u/My Stick; rm -rf $HOME", "`x`"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "/media/u/My Stick; rm -rf $HOME `x`\n");
}

TEST(RunProcess, ExitCodesOfEveryKindOfEnd) {
  EXPECT_EQ(RunProcess("false", {}).ExitCode, 1);
  EXPECT_EQ(RunProcess("no-such-program-here", {}).ExitCode, Platform::kFailedToStart);
  // sleep 5 outlasts the limit of 100 passed as the third argument.
  EXPECT_EQ(RunProcess("sleep", {"5"}, 100).ExitCode, Platform::kCrashedOrTimedOut);
}

}  // namespace
