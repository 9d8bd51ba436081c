#include "updater/LinuxCopier.h"

#include "platform/Descriptor.h"
#include "platform/Superblock.h"
#include "updater/core/FirmwareImages.h"
#include "updater/core/Volumes.h"

#include <QMetaObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace Flashwell {
namespace {
constexpr std::size_t kChunk = 1 << 20;

StepResult Failure(const std::string& reason, int code = 0) {
  return {StepResult::Kind::Failed, reason, code};
}

std::string SystemError(int code) { return std::strerror(code); }

using Platform::Descriptor;

// Reads up to size bytes from offset; fewer only at the end of the file. -1 on error.
ssize_t ReadAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Writes all size bytes; false with errno set when it cannot.
bool WriteFull(int fd, const char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;  // the device took none of the bytes, and gives no error of its own
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The image file, open for reading.
class LinuxImage : public OpenImage {
 public:
  LinuxImage(std::string path, Descriptor fd) : OpenImage(std::move(path)), fd_(std::move(fd)) {}
  std::string HeldPath() const override { return "/proc/self/fd/" + std::to_string(fd_.fd()); }
  std::size_t Read(std::uint64_t offset, char* buffer, std::size_t size) const override {
    const ssize_t n = ReadAt(fd_.fd(), offset, buffer, size);
    if (n < 0) throw IOError(SystemError(errno), errno);
    return static_cast<std::size_t>(n);
  }

 private:
  Descriptor fd_;
};

// Reads up to buffer's size of the image from offset into it; *n: how many bytes it read.
StepResult ReadImage(const OpenImage& image, std::uint64_t offset, std::vector<char>& buffer, std::size_t* n) {
  try {
    *n = image.Read(offset, buffer.data(), buffer.size());
    return {};
  } catch (const IOError& e) {
    return Failure(std::string("reading the firmware file: ") + e.what(), e.Code);
  }
}

// Writes the whole image into out, flushes it to the device and closes it.
StepResult Write(const OpenImage& image, Descriptor& out, const std::string& target,
                 const std::function<int(int)>& sync) {
  std::vector<char> buffer(kChunk);
  for (std::uint64_t offset = 0;;) {
    std::size_t n = 0;
    if (StepResult read = ReadImage(image, offset, buffer, &n); !read.ok()) return read;
    if (n == 0) break;
    if (!WriteFull(out.fd(), buffer.data(), n)) return Failure(target + ": " + SystemError(errno), errno);
    offset += n;
  }
  if ((sync ? sync(out.fd()) : ::fsync(out.fd())) != 0) return Failure(target + ": " + SystemError(errno), errno);
  if (::close(out.release()) != 0) return Failure(target + ": " + SystemError(errno), errno);
  return {};
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Why an item that is no regular file is not read as a firmware image.
std::string NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return SystemError(EISDIR);
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

// Opens the item at path (relative to dir, as openat takes it; flags: O_NOFOLLOW or 0) for
// reading, without waiting: it is first opened only to name it (which does nothing to a pipe
// or a device), and only a regular file is then opened for reading, the very item named. When
// it is no regular file, nothing is opened and *notAFile says why.
Descriptor OpenRegular(int dir, const char* path, int flags, std::string* notAFile) {
  const Descriptor item(::openat(dir, path, O_PATH | O_CLOEXEC | flags));
  struct stat st {};
  if (!item.ok() || ::fstat(item.fd(), &st) != 0) return Descriptor();
  if (!S_ISREG(st.st_mode)) {
    *notAFile = NotAFile(st.st_mode);
    return Descriptor();
  }
  const std::string self = "/proc/self/fd/" + std::to_string(item.fd());
  return Descriptor(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
}

// Drops what the computer caches of the file open at fd, and of the block device that holds
// it, so that what is read next comes from the medium: a file system in the kernel reads the
// file's pages from the device, and one served by a program that reads the device through the
// computer's cache of it (FUSE, as exFAT's may be) then reads the medium too, where that cache
// could be dropped: when the device can be opened for reading (as root, or as a member of its
// group). False where such a program serves the file and that cache could not be dropped.
bool DropCaches(int fd) {
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  bool deviceDropped = false;
  struct stat file {};
  if (::fstat(fd, &file) == 0)
    if (const std::optional<QByteArray> device = Platform::BlockDeviceNode(file.st_dev)) {
      const Descriptor block(::open(device->constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
      deviceDropped = block.ok() && ::posix_fadvise(block.fd(), 0, 0, POSIX_FADV_DONTNEED) == 0;
    }
  struct statfs system {};
  const bool served = ::fstatfs(fd, &system) != 0 || system.f_type == FUSE_SUPER_MAGIC;
  return deviceDropped || !served;
}

// Reads the file open at fd back from the device (DropCaches first) and compares it with the
// image: Ok (CacheOnly where the caches could not be dropped), or Mismatch.
StepResult ReadBack(const OpenImage& image, int fd) {
  const bool fromMedium = DropCaches(fd);
  std::vector<char> x(kChunk), y(kChunk);
  for (std::uint64_t offset = 0;;) {
    std::size_t n = 0;
    if (StepResult read = ReadImage(image, offset, x, &n); !read.ok()) return read;
    const ssize_t m = ReadAt(fd, offset, y.data(), y.size());
    if (m < 0) return Failure("reading back: " + SystemError(errno), errno);
    if (static_cast<std::size_t>(m) != n || std::memcmp(x.data(), y.data(), n) != 0)
      return {StepResult::Kind::Mismatch, "the copy's bytes differ", 0};
    if (n == 0) {
      StepResult equal;
      equal.CacheOnly = !fromMedium;
      return equal;
    }
    offset += n;
  }
}

// True when name in the folder still is the file that was written.
bool StillNamed(int dir, const std::string& name, const struct stat& written) {
  struct stat now {};
  return ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, written);
}

// Gives the checked copy the image's name in the same folder, never replacing an item of
// that name, but for the gap that the header describes where the file system cannot refuse it.
StepResult Rename(int dir, const std::string& from, const std::string& to, const std::string& copy) {
  const auto failure = [&](int code) {
    return Failure(copy + " could not be renamed to " + to + ": " + SystemError(code), code);
  };
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // EINVAL: the kernel found no item of that name (it refuses one itself, EEXIST), but the
  // file system cannot take the flag (FUSE). ENOSYS: a system without renameat2, where
  // nothing was looked at yet. Either way the name is looked at before a plain rename.
  if (errno != EINVAL && errno != ENOSYS) return failure(errno);
  struct stat there {};
  if (::fstatat(dir, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return failure(EEXIST);
  if (errno != ENOENT || ::renameat(dir, from.c_str(), dir, to.c_str()) != 0) return failure(errno);
  return {};
}

// Flushes the volume's folder (its new or renamed entry) to the device.
StepResult SyncFolder(int dir, const std::string& volume, const std::function<int(int)>& sync) {
  if ((sync ? sync(dir) : ::fsync(dir)) == 0) return {};
  return Failure("flushing " + volume + ": " + SystemError(errno), errno);
}
}  // namespace

std::shared_ptr<OpenImage> OpenImageFile(const std::string& path) {
  // Read only when it is a regular file: a pipe or a device would never come to an end.
  std::string notAFile;
  Descriptor fd = OpenRegular(AT_FDCWD, path.c_str(), 0, &notAFile);
  if (!notAFile.empty()) throw IOError(notAFile);
  if (!fd.ok()) throw IOError(SystemError(errno), errno);
  return std::make_shared<LinuxImage>(path, std::move(fd));
}

StepResult LinuxCopier::CopyAndVerify(const OpenImage& image, const std::string& volume, const Hooks& hooks) {
  // The volume's folder stays open: the copy is written, read back and, if need be,
  // removed there, whatever is mounted at its path meanwhile.
  Descriptor dir(::open(volume.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return Failure(volume + ": " + SystemError(errno), errno);
  // Written under a name of Flashwell's own until it is checked, then given the image's name.
  const std::string name = kUnverifiedCopyName, named = FileNameOf(image.Path());
  const std::string target = volume + "/" + name;
  Descriptor out(::openat(dir.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out.ok()) return Failure(target + ": " + SystemError(errno), errno);  // nothing of ours there
  // Held open to the end: the copy is read back through it (whatever is put at its name
  // meanwhile), and its inode cannot be freed and given to another file while this function
  // may still remove what carries it.
  struct stat written {};
  const Descriptor pin(::fstat(out.fd(), &written) == 0 ? ::dup(out.fd()) : -1);
  StepResult result =
      pin.ok() ? Write(image, out, target, hooks.Sync) : Failure(target + ": " + SystemError(errno), errno);
  if (result.ok()) result = SyncFolder(dir.fd(), volume, hooks.SyncFolder);
  if (result.ok()) {
    if (hooks.AfterFlush) hooks.AfterFlush(target);
    result = ReadBack(image, pin.fd());
  }
  const bool cacheOnly = result.CacheOnly;
  // What is renamed must be the file that was checked.
  if (result.ok() && !StillNamed(dir.fd(), name, written))
    result = {StepResult::Kind::Mismatch, "the copy was replaced by another file", 0};
  if (result.ok()) result = Rename(dir.fd(), name, named, target);
  if (result.ok()) result = SyncFolder(dir.fd(), volume, hooks.SyncFolder);
  result.CacheOnly = result.ok() && cacheOnly;
  // Never leave a partial, bad or unsettled image on the device, and never remove anything
  // else: what goes is the file written, under whichever of its names it has.
  if (!result.ok() && written.st_ino != 0) {
    bool removed = false;
    for (const std::string& left : {name, named})
      if (StillNamed(dir.fd(), left, written)) removed = ::unlinkat(dir.fd(), left.c_str(), 0) == 0 || removed;
    if (removed) ::fsync(dir.fd());
  }
  return result;
}

StepResult LinuxCopier::CheckCopied(const OpenImage& image, const std::string& volume, const std::string& name) {
  const std::string item = volume + "/" + name;
  std::string notAFile;
  const Descriptor file = OpenRegular(AT_FDCWD, item.c_str(), O_NOFOLLOW, &notAFile);
  if (!notAFile.empty()) return {StepResult::Kind::Mismatch, item + ": " + notAFile, 0};
  if (!file.ok()) return Failure(item + ": " + SystemError(errno), errno);
  return ReadBack(image, file.fd());
}

LinuxCopier::LinuxCopier() = default;

LinuxCopier::~LinuxCopier() { Wait(); }

void LinuxCopier::Wait() {
  if (worker_.joinable()) worker_.join();
}

void LinuxCopier::Start(std::shared_ptr<const OpenImage> image, const std::string& volume, StepDone done) {
  Run([image = std::move(image), volume, hooks = hooks_] { return CopyAndVerify(*image, volume, hooks); },
      std::move(done));
}

void LinuxCopier::Check(std::shared_ptr<const OpenImage> image, const std::string& volume, const std::string& name,
                        StepDone done) {
  Run([image = std::move(image), volume, name] { return CheckCopied(*image, volume, name); }, std::move(done));
}

void LinuxCopier::Run(std::function<StepResult()> work, StepDone done) {
  Wait();
  worker_ = std::thread([this, work = std::move(work), done = std::move(done)] {
    const StepResult result = work();
    QMetaObject::invokeMethod(&context_, [done, result] { done(result); }, Qt::QueuedConnection);
  });
}

}  // namespace Flashwell
