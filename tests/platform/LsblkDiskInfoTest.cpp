#include "platform/LsblkDiskInfo.h"

#include <gtest/gtest.h>

namespace {

using Platform::CommandResult;
using Platform::LsblkDiskInfo;

// A machine with an internal SATA disk, a USB stick, a USB hard disk, an encrypted
// partition on a second USB stick, a whole USB disk without partitions and a loop
// device, in lsblk's list form.
const char* kMachine = R"({"blockdevices": [
  {"name":"sda", "pkname":null, "tran":"sata", "hotplug":false, "rm":false, "mountpoints":[null]},
  {"name":"sda1", "pkname":"sda", "tran":null, "hotplug":false, "rm":false, "mountpoints":["/boot"]},
  {"name":"sda2", "pkname":"sda", "tran":null, "hotplug":false, "rm":false, "mountpoints":["/", "/home"]},
  {"name":"sdb", "pkname":null, "tran":"usb", "hotplug":true, "rm":true, "mountpoints":[null]},
  {"name":"sdb1", "pkname":"sdb", "tran":null, "hotplug":true, "rm":true, "mountpoints":["/media/u/ORIVEN"]},
  {"name":"sdc", "pkname":null, "tran":"usb", "hotplug":true, "rm":false, "mountpoints":[null]},
  {"name":"sdc1", "pkname":"sdc", "tran":null, "hotplug":true, "rm":false, "mountpoints":["/media/u/BACKUP DISK"]},
  {"name":"sdd", "pkname":null, "tran":"usb", "hotplug":true, "rm":true, "mountpoints":[null]},
  {"name":"sdd1", "pkname":"sdd", "tran":null, "hotplug":false, "rm":false, "mountpoints":[null]},
  {"name":"luks-1", "pkname":"sdd1", "tran":null, "hotplug":false, "rm":false, "mountpoints":["/media/u/SECRET"]},
  {"name":"sde", "pkname":null, "tran":"usb", "hotplug":"1", "rm":"1", "mountpoint":"/media/u/WHOLE"},
  {"name":"loop0", "pkname":null, "tran":null, "hotplug":false, "rm":false, "mountpoints":["/snap/core/1"]}
]})";

// Expected facts for a USB device with rm true. Rows for a partition, a mapper, a whole disk and a
// parent loop all share them. The luks-1 mount walks up through sdd1, whose own flags are false,
// to sdd, and is still reported as Removable.
const QString kUsbDevice = QStringLiteral("Protocol: USB\nDevice Location: External\nRemovable Media: Removable\n");

// What also names the generated test, so it may hold only letters, digits and underscores.
struct LsblkCase {
  const char* What;
  const char* Json;
  const char* MountPoint;
  int ExitCode;
  QString Facts;  // checked only for exit code 0
};

class LsblkTable : public testing::TestWithParam<LsblkCase> {};

TEST_P(LsblkTable, TurnsTheDeviceListIntoDiskFacts) {
  const LsblkCase& c = GetParam();
  const CommandResult r = LsblkDiskInfo::FactsFromLsblk(QByteArray(c.Json), QString::fromUtf8(c.MountPoint));
  // Streams the output on failure, so an unexpected exit code shows the message that came back.
  EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Output.toStdString();
  // Failing rows carry "" as Facts, but it is never compared.
  if (c.ExitCode == 0) {
    EXPECT_EQ(r.Output, c.Facts);
  }
}

// The row table. sdc has hotplug true but rm false and expects "Fixed". sde uses the string "1"
// and a single mountpoint key. "/media/u" is only a prefix of real mounts and must fail. In the
// a/b row, a's parent is b and b's is a; the walk must still end and report b's USB facts.
INSTANTIATE_TEST_SUITE_P(
    Devices, LsblkTable,
    testing::Values(
        LsblkCase{"usb_stick_partition", kMachine, "/media/u/ORIVEN", 0, kUsbDevice},
        LsblkCase{"trailing_slash_is_the_same_mount", kMachine, "/media/u/ORIVEN/", 0, kUsbDevice},
        LsblkCase{"usb_hard_disk_is_fixed", kMachine, "/media/u/BACKUP DISK", 0,
                  "Protocol: USB\nDevice Location: External\nRemovable Media: Fixed\n"},
        LsblkCase{"internal_disk", kMachine, "/boot", 0,
                  "Protocol: SATA\nDevice Location: Internal\nRemovable Media: Fixed\n"},
        LsblkCase{"second_mount_point_of_a_device", kMachine, "/home", 0,
                  "Protocol: SATA\nDevice Location: Internal\nRemovable Media: Fixed\n"},
        LsblkCase{"mapper_over_usb_partition", kMachine, "/media/u/SECRET", 0, kUsbDevice},
        LsblkCase{"old_style_flags_and_single_mount_point", kMachine, "/media/u/WHOLE", 0, kUsbDevice},
        LsblkCase{"loop_device_has_no_protocol", kMachine, "/snap/core/1", 0,
                  "Device Location: Internal\nRemovable Media: Fixed\n"},
        LsblkCase{"no_block_device_there", kMachine, "/run/user/1000", 1, ""},
        LsblkCase{"a_mount_point_below_a_device_is_not_it", kMachine, "/media/u", 1, ""},
        LsblkCase{"tree_output", R"({"blockdevices":[{"name":"sdb","tran":"usb","hotplug":true,"rm":true,
                   "children":[{"name":"sdb1","tran":null,"hotplug":true,"rm":true,"mountpoint":"/media/u/ORIVEN"}]}]})",
                  "/media/u/ORIVEN", 0, kUsbDevice},
        LsblkCase{"parents_in_a_loop_end", R"({"blockdevices":[
                   {"name":"a","pkname":"b","tran":null,"hotplug":false,"rm":false,"mountpoints":["/m"]},
                   {"name":"b","pkname":"a","tran":"usb","hotplug":true,"rm":true,"mountpoints":[null]}]})",
                  "/m", 0, kUsbDevice},
        LsblkCase{"not_json", "lsblk: unknown column", "/media/u/ORIVEN", 1, ""},
        LsblkCase{"empty_list", R"({"blockdevices":[]})", "/media/u/ORIVEN", 1, ""}),
    [](const testing::TestParamInfo<LsblkCase>& info) { return std::string(info.param.What); });

TEST(LsblkDiskInfo, RunsLsblkWithoutTheMountPointAndReadsItsList) {
  QString program;
  QStringList args;
  LsblkDiskInfo disks([&](const QString& p, const QStringList& a) {
    program = p;
    args = a;
    return CommandResult{0, QString::fromUtf8(kMachine)};
  });
  const Platform::Volume stick{"/media/u/ORIVEN", "ORIVEN", "ORIVEN"};
  const CommandResult r = disks.Info(stick);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, kUsbDevice);
  EXPECT_EQ(program, "lsblk");
  EXPECT_EQ(args, LsblkDiskInfo::Arguments());
  // The mount point never reaches the command line; matching happens only on the returned list.
  for (const QString& a : args) EXPECT_FALSE(a.contains("ORIVEN"));
}

TEST(LsblkDiskInfo, PassesOnAFailingLsblk) {
  // A runner that fails with 32 must see 32 come back from Info unchanged.
  LsblkDiskInfo disks([](const QString&, const QStringList&) { return CommandResult{32, "lsblk: failed"}; });
  const CommandResult r = disks.Info({"/media/u/ORIVEN", "ORIVEN", "ORIVEN"});
  EXPECT_EQ(r.ExitCode, 32);
}

}  // namespace
