#pragma once

#include "platform/DiskInfo.h"

namespace Platform {

// Linux disk information from lsblk: the block device mounted at the volume's mount
// point, followed up through its parents (partition -> disk, mapper -> partition),
// gives the transport (first one found), hot-plug (any) and removable (any) flags.
class LsblkDiskInfo : public DiskInfo {
 public:
  // runner runs lsblk; tests give canned output.
  explicit LsblkDiskInfo(CommandRunner runner = [](const QString& program, const QStringList& args) {
    return RunProcess(program, args);
  });

  CommandResult Info(const Volume& volume) override;

  // The program and arguments run for every volume; the mount point is never among them.
  static QString Program();
  static QStringList Arguments();

  // Turns lsblk's JSON output into the disk information of the device mounted at
  // mountPoint. Exit code 1 when the output cannot be read or no block device is
  // mounted there.
  static CommandResult FactsFromLsblk(const QByteArray& json, const QString& mountPoint);

 private:
  CommandRunner runner_;
};

}  // namespace Platform
