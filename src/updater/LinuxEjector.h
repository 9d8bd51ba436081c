#pragma once

#include "platform/RunProcess.h"
#include "updater/core/Services.h"

#include <QObject>
#include <QString>
#include <functional>
#include <thread>

namespace Flashwell {

// Ejects the device volume on a worker thread: udisks unmounts the file system and
// powers the drive off ("udisksctl unmount", then "power-off", never asking for a
// password); where udisks is missing, not running or refuses, "umount" unmounts it.
// When both fail, the reason given is udisks' message where its daemon refused, and
// umount's where udisks is missing or its daemon cannot be reached. Programs are run
// with an argument list.
class LinuxEjector : public Ejector {
 public:
  using DeviceOf = std::function<QString(const QString& mountPoint)>;
  explicit LinuxEjector(Platform::CommandRunner run = RunWithMessages, DeviceOf deviceOf = BlockDeviceOf);
  ~LinuxEjector() override;
  LinuxEjector(const LinuxEjector&) = delete;
  LinuxEjector& operator=(const LinuxEjector&) = delete;

  void Start(const std::string& volume, StepDone done) override;

  // The eject itself, on the calling thread.
  StepResult Eject(const QString& mountPoint) const;

  // Runs a program and gives its exit code with what it wrote to stdout and stderr.
  static Platform::CommandResult RunWithMessages(const QString& program, const QStringList& args);
  // The block device mounted at mountPoint, from the mount table.
  static QString BlockDeviceOf(const QString& mountPoint);

 private:
  Platform::CommandRunner run_;
  DeviceOf deviceOf_;
  QObject context_;
  std::thread worker_;
};

}  // namespace Flashwell
