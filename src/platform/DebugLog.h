#pragma once

#include <QString>
#include <functional>

namespace Platform {

// The system debug log. Lines go to stderr unless a test installs its own sink.
// Safe to call from any thread.
void DebugLog(const QString& line);

using LogSink = std::function<void(const QString&)>;
// Replaces the sink and returns the previous one; an empty sink restores stderr.
LogSink SetLogSink(LogSink sink);

}  // namespace Platform
