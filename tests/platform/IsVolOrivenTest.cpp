/*
 * Tests Globals::IsVolOriven against canned disk information. Each table case feeds one exit code
 * and output for the mount point through FakeDiskInfo. It then checks whether the volume is
 * accepted, that the disk was asked about exactly once, and every log line after the check's
 * heading. A separate test shows that a failing query logs only the shell error, even when the
 * output holds USB facts.
 */
#include "platform/IsVolOriven.h"

#include "platform/FakeDevices.h"
#include "platform/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// One disk answer and what the check should make of it; What also becomes the generated test's
// name.
struct DeviceCase {
  const char* What;
  int ExitCode;
  const char* Output;
  bool Accepted;
  QStringList Log;  // every line after "Checking Volume #2: /media/u/ORIVEN"
};

const QString kMount = QStringLiteral("/media/u/ORIVEN");
// The heading the check logs first, built from the volume number 2 passed below and the mount
// point.
const QString kChecking = QStringLiteral("Checking Volume #2: /media/u/ORIVEN");

class IsVolOrivenTable : public testing::TestWithParam<DeviceCase> {};

TEST_P(IsVolOrivenTable, JudgesTheDiskFacts) {
  const DeviceCase& c = GetParam();
  FakeDiskInfo disks;
  // The fake answers only for kMount, so the volume made from kMount gets exactly this case's exit
  // code and output.
  disks.Answer(kMount, {c.ExitCode, QString::fromUtf8(c.Output)});
  // Created before the call so that every line the check logs is collected.
  LogCapture log;

  const auto result = Globals::IsVolOriven(2, MakeVolume(kMount), disks);

  EXPECT_EQ(result.has_value(), c.Accepted);
  if (result) {
    EXPECT_EQ(result->MountPoint, kMount);
  }
  EXPECT_EQ(disks.Asked(), QStringList{kMount});
  // The heading always comes first, then the case's lines; for example, SATA yields only its own
  // protocol line because the check stops at a rejecting line.
  EXPECT_EQ(log.Lines(), QStringList{kChecking} + c.Log);
}

INSTANTIATE_TEST_SUITE_P(
    Facts, IsVolOrivenTable,
    testing::Values(
        DeviceCase{"device, values padded", 0, kDeviceFacts, true,
                   {"0: Protocol:'USB'", "1: Device Location:'External'", "2: Removable Media:'Removable'"}},
        DeviceCase{"protocol line only", 0, "Device Node: /dev/disk4s1\nProtocol: USB\n", true,
                   {"1: Protocol:'USB'"}},
        DeviceCase{"lower case value among tabs", 0, "Protocol:\t usb \t\n", true, {"0: Protocol:'usb'"}},
        DeviceCase{"key in another case", 0, "PROTOCOL: USB\n", true, {"0: Protocol:'USB'"}},
        DeviceCase{"keys in another order", 0,
                   "Removable Media: Removable\nDevice Location: External\nProtocol: USB", true,
                   {"0: Removable Media:'Removable'", "1: Device Location:'External'", "2: Protocol:'USB'"}},
        DeviceCase{"repeated protocol, both USB", 0, "Protocol: USB\nProtocol: USB\n", true,
                   {"0: Protocol:'USB'", "1: Protocol:'USB'"}},
        DeviceCase{"other protocol stops at its line", 0, "Protocol: SATA\nDevice Location: External\n", false,
                   {"0: Protocol:'SATA'"}},
        DeviceCase{"internal device", 0, "Protocol: USB\nDevice Location: Internal\nRemovable Media: Removable\n",
                   false, {"0: Protocol:'USB'", "1: Device Location:'Internal'"}},
        DeviceCase{"fixed media", 0, "Protocol: USB\nRemovable Media: Fixed\n", false,
                   {"0: Protocol:'USB'", "1: Removable Media:'Fixed'"}},
        DeviceCase{"a later repeat of a key decides", 0, "Protocol: USB\nDevice Location: External\nDevice Location: Internal\n",
                   false, {"0: Protocol:'USB'", "1: Device Location:'External'", "2: Device Location:'Internal'"}},
        DeviceCase{"protocol without a value", 0, "Protocol:\n", false, {"0: Protocol:''"}},
        DeviceCase{"no protocol line", 0, "Device Location: External\nRemovable Media: Removable\n", false,
                   {"0: Device Location:'External'", "1: Removable Media:'Removable'"}},
        DeviceCase{"empty output", 0, "", false, {}}),
    [](const testing::TestParamInfo<DeviceCase>& info) {
      // Letters and digits are kept and everything else becomes an underscore, so "device, values
      // padded" becomes device__values_padded.
      std::string name;
      for (const char* p = info.param.What; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// Exit code 1 decides alone, even with USB facts in the output: the log holds only the shell
// error, not even the Checking heading.
TEST(IsVolOriven, FailingQueryLogsItsCodeAndNothingElse) {
  FakeDiskInfo disks;
  disks.Answer(kMount, {1, QString::fromUtf8(kDeviceFacts)});
  LogCapture log;
  EXPECT_FALSE(Globals::IsVolOriven(2, MakeVolume(kMount), disks).has_value());
  EXPECT_EQ(log.Lines(), QStringList{"Shell Error: 1"});
}

}  // namespace
