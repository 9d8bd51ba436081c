/*
 * Sends the debug log into a list while the object lives, then puts back the sink it replaced; a
 * mutex guards the list against lines logged from other threads.
 */
#pragma once

#include "platform/DebugLog.h"

#include <QStringList>
#include <mutex>

// Collects the debug log's lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    previous_ = Platform::SetLogSink([this](const QString& line) {
      std::lock_guard lock(mutex_);
      lines_ << line;
    });
  }
  ~LogCapture() { Platform::SetLogSink(previous_); }
  QStringList Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  QStringList lines_;
  // The sink in place before construction, restored on destruction, so nested captures unwind in
  // reverse order.
  Platform::LogSink previous_;
};
