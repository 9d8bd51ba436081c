/*
 * Runs a program to its end, with stdin on the null device and stdout kept apart from stderr. A
 * failed start, a timeout or a crash is mapped to a fixed exit code.
 */
#include "platform/RunProcess.h"

#include <QProcess>

namespace Platform {

CommandResult RunProcess(const QString& program, const QStringList& args, int timeoutMs) {
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, args, QIODevice::ReadOnly);
  if (!process.waitForStarted(timeoutMs)) return {kFailedToStart, QString()};
  // The start and the finish each get timeoutMs, so the total wait can reach twice that.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(1000);
    return {kCrashedOrTimedOut, QString()};
  }
  const QString output = QString::fromUtf8(process.readAllStandardOutput());
  if (process.exitStatus() != QProcess::NormalExit) return {kCrashedOrTimedOut, output};
  return {process.exitCode(), output};
}

}  // namespace Platform
