#pragma once

#include "updater/core/Services.h"

#include <QObject>
#include <QString>
#include <functional>
#include <thread>

namespace Flashwell {

// Where tests stand in for the device: Sync flushes the written file (default fsync);
// AfterFlush runs between the flush and the read-back.
struct CopyHooks {
  std::function<int(int fd)> Sync = {};
  std::function<void(const std::string& copy)> AfterFlush = {};
};

// Copies the firmware image onto the device volume on a worker thread: written as a new
// file named kUnverifiedCopyName, flushed to the device, dropped from the page cache, read
// back, compared with the source and then renamed to the image's own name. An item of
// either name already on the volume is never overwritten. A failed or different copy is
// removed, but only while that name on the volume written still is the file this copier
// made. Destroying the copier waits for a
// running copy.
class LinuxCopier : public Copier {
 public:
  LinuxCopier();
  ~LinuxCopier() override;
  LinuxCopier(const LinuxCopier&) = delete;
  LinuxCopier& operator=(const LinuxCopier&) = delete;

  void Start(const std::string& source, const std::string& volume, StepDone done) override;

  using Hooks = CopyHooks;
  // The copy itself, on the calling thread.
  static StepResult CopyAndVerify(const std::string& source, const std::string& volume, const Hooks& hooks = {});

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // Waits for a running copy; its result is still delivered through the event loop.
  void Wait();

 private:
  QObject context_;  // delivers results on the thread that started the copy
  std::thread worker_;
  Hooks hooks_;
};

}  // namespace Flashwell
