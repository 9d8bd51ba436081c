#include "updater/LinuxEjector.h"

#include <gtest/gtest.h>

using namespace Flashwell;
using Platform::CommandResult;

TEST(LinuxEjector, CommandsAndOutcomes) {
  struct Case {
    const char* what;
    QString device;
    std::vector<CommandResult> answers;  // in the order of the commands
    QStringList commands;
    // The expected reason is the failing command's message with its trailing newline gone, or
    // "umount ended with code 32" when that command printed nothing; it is empty on success.
    bool ok;
    std::string reason;
  };
  const Case cases[] = {
      {"udisks unmounts and powers off", "/dev/sdb1", {{0, ""}, {0, ""}},
       {"udisksctl unmount -b /dev/sdb1 --no-user-interaction",
        "udisksctl power-off -b /dev/sdb1 --no-user-interaction"}, true, ""},
      {"a drive that cannot power off is ejected all the same", "/dev/sdb1", {{0, ""}, {1, "not supported"}},
       {"udisksctl unmount -b /dev/sdb1 --no-user-interaction",
        "udisksctl power-off -b /dev/sdb1 --no-user-interaction"}, true, ""},
      {"udisks without its daemon: umount does it", "/dev/sdb1",
       {{1, "Error connecting to the udisks daemon: Could not connect: No such file or directory\n"}, {0, ""}},
       {"udisksctl unmount -b /dev/sdb1 --no-user-interaction", "umount /media/ZVR Update"}, true, ""},
      {"udisks and umount both refuse: udisks says why", "/dev/sdb1",
       {{1, "Error unmounting /dev/sdb1: target is busy\n"}, {32, "umount: /media/ZVR Update: target is busy.\n"}},
       {"udisksctl unmount -b /dev/sdb1 --no-user-interaction", "umount /media/ZVR Update"}, false,
       "Error unmounting /dev/sdb1: target is busy"},
      {"udisks without its daemon and a busy volume: umount says why", "/dev/sdb1",
       {{1, "Error connecting to the udisks daemon: Could not connect: No such file or directory\n"},
        {32, "umount: /media/ZVR Update: target is busy.\n"}},
       {"udisksctl unmount -b /dev/sdb1 --no-user-interaction", "umount /media/ZVR Update"}, false,
       "umount: /media/ZVR Update: target is busy."},
      {"without udisks umount does it", "/dev/loop0", {{Platform::kFailedToStart, ""}, {0, ""}},
       {"udisksctl unmount -b /dev/loop0 --no-user-interaction", "umount /media/ZVR Update"}, true, ""},
      {"umount fails without a message", "", {{32, ""}}, {"umount /media/ZVR Update"}, false,
       "umount ended with code 32"},
      {"without udisks umount says why", "/dev/loop0",
       {{Platform::kFailedToStart, ""}, {32, "umount: /media/ZVR Update: not mounted.\n"}},
       {"udisksctl unmount -b /dev/loop0 --no-user-interaction", "umount /media/ZVR Update"}, false,
       "umount: /media/ZVR Update: not mounted."},
  };
  for (const Case& c : cases) {
    QStringList commands;
    // Indexes the next scripted answer; any command past the script gets code 99, so extra
    // commands fail the case.
    std::size_t next = 0;
    LinuxEjector ejector(
        [&](const QString& program, const QStringList& args) {
          commands << (QStringList{program} + args).join(' ');
          return next < c.answers.size() ? c.answers[next++] : CommandResult{99, "unexpected"};
        },
        [&](const QString&) { return c.device; });
    const StepResult r = ejector.Eject("/media/ZVR Update");
    // The mount path holds a space, so a joined line such as "umount /media/ZVR Update" cannot
    // tell one argument from two.
    EXPECT_EQ(commands, c.commands) << c.what;
    EXPECT_EQ(r.ok(), c.ok) << c.what;
    EXPECT_EQ(r.Reason, c.reason) << c.what;
  }
}

// Only the device of a mount point itself is reported.
TEST(LinuxEjector, APathThatIsNoMountPointHasNoDevice) {
  EXPECT_EQ(LinuxEjector::BlockDeviceOf("/usr/share"), "");  // belongs to the volume above it
}
