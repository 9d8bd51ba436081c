#pragma once

#include "updater/core/Services.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

namespace Flashwell {

// Where tests stand in for the device: Sync flushes the written file (default fsync);
// AfterFlush runs between the flush and the read-back.
struct CopyHooks {
  std::function<int(int fd)> Sync = {};
  std::function<void(const std::string& copy)> AfterFlush = {};
};

// Opens the file at path for reading (pread, from any thread). Throws IOError with the
// system's reason when it cannot.
std::shared_ptr<OpenImage> OpenImageFile(const std::string& path);

// Copies the firmware image onto the device volume on a worker thread, from the open image:
// written as a new file named kUnverifiedCopyName, flushed to the device, dropped from the
// page cache, read back, compared with the image and then renamed to the image's own name.
// An item of either name already on the volume is never overwritten. A failed or different
// copy is removed, but only while that name on the volume written still is the file this
// copier made. Destroying the copier waits for a running copy.
class LinuxCopier : public Copier {
 public:
  LinuxCopier();
  ~LinuxCopier() override;
  LinuxCopier(const LinuxCopier&) = delete;
  LinuxCopier& operator=(const LinuxCopier&) = delete;

  std::shared_ptr<OpenImage> Open(const std::string& path) override { return OpenImageFile(path); }
  void Start(std::shared_ptr<const OpenImage> image, const std::string& volume, StepDone done) override;

  using Hooks = CopyHooks;
  // The copy itself, on the calling thread.
  static StepResult CopyAndVerify(const OpenImage& image, const std::string& volume, const Hooks& hooks = {});

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // Waits for a running copy; its result is still delivered through the event loop.
  void Wait();

 private:
  QObject context_;  // delivers results on the thread that started the copy
  std::thread worker_;
  Hooks hooks_;
};

}  // namespace Flashwell
