#pragma once

#include "updater/core/Services.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

namespace Flashwell {

// Where tests stand in for the device: Sync flushes the written file and SyncFolder the
// volume's folder (both default fsync, each giving 0, or -1 with errno set); AfterFlush runs
// between the flush and the read-back.
struct CopyHooks {
  std::function<int(int fd)> Sync = {};
  std::function<void(const std::string& copy)> AfterFlush = {};
  std::function<int(int folder)> SyncFolder = {};
};

// Opens the file at path for reading (pread, from any thread). Throws IOError with the
// system's reason when it cannot, and with its own when what the path leads to is no
// regular file ("it is a named pipe, not a file"): that is refused at once, never waited
// for or read. Its HeldPath is its descriptor's entry under /proc/self/fd.
std::shared_ptr<OpenImage> OpenImageFile(const std::string& path);

// Copies the firmware image onto the device volume on a worker thread: written as a new file
// named kUnverifiedCopyName, flushed to the device, read back from the device, compared with
// the image and then renamed to the image's own name, after which the folder is flushed.
//
// The read-back reads through the descriptor the copy was written through, so nothing put at
// its name meanwhile (a named pipe among them) is waited for or read; the name replaced
// meanwhile is a mismatch. The copy's pages are dropped from the computer's cache first. Where
// the file system is served by a program that reads the block device through the computer's
// cache of it (exFAT through FUSE), that device's cached pages are dropped as well when the
// device can be opened for reading (as root, or as a member of its group); where it cannot,
// what is read back may come from that cache rather than from the medium, and the result says
// so (CacheOnly).
//
// An item of either name already on the volume is never overwritten, with one bound. The
// rename asks the system to refuse an existing name (RENAME_NOREPLACE). A file system served
// through FUSE (exFAT's, for one) cannot take that flag: the kernel still refuses a name that
// exists when the rename is asked for, but then a plain rename has to follow, and an item that
// another program creates under the image's name in the instant between the two would be
// replaced. exFAT has no hard links, so the name cannot be taken by a link either (which
// fails where the name exists) instead. A failed or different copy is removed, but only while
// the name on the volume still is the file this copier made; a copy renamed but whose folder
// cannot be flushed is removed the same way, so that the device holds what an update
// interrupted after the delete leaves. Destroying the copier waits for a running copy.
class LinuxCopier : public Copier {
 public:
  LinuxCopier();
  ~LinuxCopier() override;
  LinuxCopier(const LinuxCopier&) = delete;
  LinuxCopier& operator=(const LinuxCopier&) = delete;

  std::shared_ptr<OpenImage> Open(const std::string& path) override { return OpenImageFile(path); }
  void Start(std::shared_ptr<const OpenImage> image, const std::string& volume, StepDone done) override;
  void Check(std::shared_ptr<const OpenImage> image, const std::string& volume, const std::string& name,
             StepDone done) override;

  using Hooks = CopyHooks;
  // The copy itself, on the calling thread.
  static StepResult CopyAndVerify(const OpenImage& image, const std::string& volume, const Hooks& hooks = {});
  // The check of an image found on the volume, on the calling thread: the item name is opened
  // without waiting and read back as the copy is, when it is a regular file.
  static StepResult CheckCopied(const OpenImage& image, const std::string& volume, const std::string& name);

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // Waits for a running copy; its result is still delivered through the event loop.
  void Wait();

 private:
  void Run(std::function<StepResult()> work, StepDone done);
  QObject context_;  // delivers results on the thread that started the copy
  std::thread worker_;
  Hooks hooks_;
};

}  // namespace Flashwell
