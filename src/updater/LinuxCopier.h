#pragma once

#include "updater/core/Services.h"

#include <QObject>
#include <QString>
#include <functional>
#include <thread>

namespace Flashwell {

// Copies the firmware image onto the device volume on a worker thread: written, flushed
// to the device, dropped from the page cache, read back and compared with the source.
// A failed or different copy is removed. Destroying the copier waits for a running copy.
class LinuxCopier : public Copier {
 public:
  LinuxCopier();
  ~LinuxCopier() override;
  LinuxCopier(const LinuxCopier&) = delete;
  LinuxCopier& operator=(const LinuxCopier&) = delete;

  void Start(const std::string& source, const std::string& volume, StepDone done) override;

  // The copy itself, on the calling thread. afterFlush runs between the flush and the
  // read-back (tests use it to stand in for a device that stores other bytes).
  static StepResult CopyAndVerify(const std::string& source, const std::string& volume,
                                  const std::function<void(const std::string& copy)>& afterFlush = {});

  void SetAfterFlush(std::function<void(const std::string& copy)> hook) { afterFlush_ = std::move(hook); }
  // Waits for a running copy; its result is still delivered through the event loop.
  void Wait();

 private:
  QObject context_;  // delivers results on the thread that started the copy
  std::thread worker_;
  std::function<void(const std::string&)> afterFlush_;
};

}  // namespace Flashwell
