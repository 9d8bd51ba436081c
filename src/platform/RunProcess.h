#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Platform {

// What a finished program left behind: its exit code and what it wrote to stdout.
struct CommandResult {
  int ExitCode = 0;
  QString Output;
};

// Exit codes for programs that did not end by themselves.
inline constexpr int kFailedToStart = 127;
inline constexpr int kCrashedOrTimedOut = -1;

// Runs program with args (no shell), waits at most timeoutMs and returns its exit
// code and standard output (UTF-8). A program that cannot be started gives
// kFailedToStart; one that crashes or overruns the time (it is killed) gives
// kCrashedOrTimedOut. Safe to call from any thread.
CommandResult RunProcess(const QString& program, const QStringList& args, int timeoutMs = 10000);

// The shape of RunProcess, so that callers can be given a canned runner in tests.
using CommandRunner = std::function<CommandResult(const QString& program, const QStringList& args)>;

}  // namespace Platform
