/*
 * Installs itself as the platform launcher while it lives and records each program and its
 * arguments instead of starting anything.
 */
#pragma once

#include "platform/Launcher.h"

// Records what would have been started.
class FakeLauncher : public Platform::Launcher {
 public:
  FakeLauncher() { Platform::SetLauncher(this); }
  ~FakeLauncher() override { Platform::SetLauncher(nullptr); }
  bool StartDetached(const QString& program, const QStringList& arguments) override {
    started.push_back({program, arguments});
    return result;
  }
  struct Start {
    QString program;
    QStringList arguments;
  };
  std::vector<Start> started;
  // What every StartDetached call reports back.
  bool result = true;
};
