#include "updater/LinuxEjector.h"

#include <QDir>
#include <QMetaObject>
#include <QProcess>
#include <QStorageInfo>

namespace Flashwell {
namespace {
constexpr int kEjectTimeoutMs = 120000;
// What udisksctl says (untranslated) when its daemon cannot be reached.
constexpr QLatin1StringView kNoDaemon("Error connecting to the udisks daemon");

StepResult Failed(const Platform::CommandResult& r, const QString& program) {
  QString reason = r.Output.trimmed();
  if (reason.isEmpty()) reason = program + " ended with code " + QString::number(r.ExitCode);
  return {StepResult::Kind::Failed, reason.toStdString(), r.ExitCode};
}
}  // namespace

LinuxEjector::LinuxEjector(Platform::CommandRunner run, DeviceOf deviceOf)
    : run_(std::move(run)), deviceOf_(std::move(deviceOf)) {}

LinuxEjector::~LinuxEjector() {
  if (worker_.joinable()) worker_.join();
}

void LinuxEjector::Start(const std::string& volume, StepDone done) {
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([this, volume, done = std::move(done)] {
    const StepResult result = Eject(QString::fromStdString(volume));
    QMetaObject::invokeMethod(&context_, [done, result] { done(result); }, Qt::QueuedConnection);
  });
}

StepResult LinuxEjector::Eject(const QString& mountPoint) const {
  const QString device = deviceOf_(mountPoint);
  Platform::CommandResult udisks{Platform::kFailedToStart, QString()};
  if (device.startsWith("/dev/")) {
    udisks = run_("udisksctl", {"unmount", "-b", device, "--no-user-interaction"});
    if (udisks.ExitCode == 0) {
      // The file system is off the device now; a drive that cannot be powered off
      // (a card reader, a loop device) is safe to unplug all the same.
      run_("udisksctl", {"power-off", "-b", device, "--no-user-interaction"});
      return {};
    }
  }
  // udisks is missing, its daemon is not running, or it refused: the system's umount.
  const Platform::CommandResult unmount = run_("umount", {mountPoint});
  if (unmount.ExitCode == 0) return {};
  // The reason is udisks' only when udisks reached its daemon and that refused; where
  // udisks could not act at all, umount's tells what holds the volume.
  const bool udisksActed = udisks.ExitCode != Platform::kFailedToStart && !udisks.Output.contains(kNoDaemon);
  return udisksActed ? Failed(udisks, "udisksctl") : Failed(unmount, "umount");
}

Platform::CommandResult LinuxEjector::RunWithMessages(const QString& program, const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, args);
  if (!process.waitForStarted()) return {Platform::kFailedToStart, process.errorString()};
  if (!process.waitForFinished(kEjectTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    return {Platform::kCrashedOrTimedOut, program + " did not finish"};
  }
  const QString output = QString::fromUtf8(process.readAll());
  if (process.exitStatus() != QProcess::NormalExit) return {Platform::kCrashedOrTimedOut, output};
  return {process.exitCode(), output};
}

QString LinuxEjector::BlockDeviceOf(const QString& mountPoint) {
  // A path that is no longer a mount point belongs to the volume above it: never that one.
  const QStorageInfo storage(mountPoint);
  if (QDir::cleanPath(storage.rootPath()) != QDir::cleanPath(mountPoint)) return QString();
  return QString::fromUtf8(storage.device());
}

}  // namespace Flashwell
