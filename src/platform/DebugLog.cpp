/*
 * Writes debug lines to a replaceable sink, or to stderr in the local 8-bit encoding when none is
 * set. One mutex guards both writing and swapping, so a sink is not replaced mid-line.
 */
#include "platform/DebugLog.h"

#include <cstdio>
#include <mutex>

namespace Platform {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void DebugLog(const QString& line) {
  std::lock_guard lock(logMutex());
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  const QByteArray bytes = line.toLocal8Bit();
  std::fprintf(stderr, "%s\n", bytes.constData());
}

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(logMutex());
  LogSink old = std::move(currentSink());
  currentSink() = std::move(sink);
  return old;
}

}  // namespace Platform
