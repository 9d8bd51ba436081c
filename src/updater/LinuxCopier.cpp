#include "updater/LinuxCopier.h"

#include "updater/core/FirmwareImages.h"

#include <QMetaObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Flashwell {
namespace {
constexpr std::size_t kChunk = 1 << 20;

StepResult Failure(const std::string& reason, int code = 0) {
  return {StepResult::Kind::Failed, reason, code};
}

std::string SystemError(int code) { return std::strerror(code); }

// Closes the descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// Reads up to size bytes; fewer only at the end of the file. -1 on error.
ssize_t ReadFull(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool WriteFull(int fd, const char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the whole source into out, flushes it to the device and closes it.
StepResult Write(int in, Fd& out, const std::string& target, const std::function<int(int)>& sync) {
  std::vector<char> buffer(kChunk);
  for (;;) {
    const ssize_t n = ReadFull(in, buffer.data(), buffer.size());
    if (n < 0) return Failure("reading the firmware file: " + SystemError(errno), errno);
    if (n == 0) break;
    if (!WriteFull(out.fd, buffer.data(), static_cast<std::size_t>(n)))
      return Failure(target + ": " + SystemError(errno), errno);
  }
  if ((sync ? sync(out.fd) : ::fsync(out.fd)) != 0) return Failure(target + ": " + SystemError(errno), errno);
  if (::close(out.Release()) != 0) return Failure(target + ": " + SystemError(errno), errno);
  return {};
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Reads the copy back from the device (its cached pages dropped first) and compares it
// with the source. The name must still be the file that was written.
StepResult Compare(int source, int dir, const std::string& name, const std::string& target,
                   const struct stat& written) {
  Fd b(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (b.fd < 0) return Failure(target + ": " + SystemError(errno), errno);
  struct stat sa {}, sb {};
  if (::fstat(source, &sa) != 0 || ::fstat(b.fd, &sb) != 0) return Failure(SystemError(errno), errno);
  if (!SameFile(sb, written)) return {StepResult::Kind::Mismatch, "the copy was replaced by another file", 0};
  ::posix_fadvise(b.fd, 0, 0, POSIX_FADV_DONTNEED);
  if (sa.st_size != sb.st_size) return {StepResult::Kind::Mismatch, "the copy's size differs", 0};
  if (::lseek(source, 0, SEEK_SET) != 0) return Failure("reading the firmware file: " + SystemError(errno), errno);
  std::vector<char> x(kChunk), y(kChunk);
  for (;;) {
    const ssize_t n = ReadFull(source, x.data(), x.size());
    const ssize_t m = ReadFull(b.fd, y.data(), y.size());
    if (n < 0 || m < 0) return Failure("reading back: " + SystemError(errno), errno);
    if (n != m || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) != 0)
      return {StepResult::Kind::Mismatch, "the copy's bytes differ", 0};
    if (n == 0) return {};
  }
}
// Gives the checked copy the image's name in the same folder, never replacing an item of
// that name.
StepResult Rename(int dir, const std::string& from, const std::string& to, const std::string& target) {
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return Failure(target + ": " + SystemError(errno), errno);
  // A file system that cannot be asked not to replace (FUSE file systems, for one): the name
  // is looked at first.
  struct stat there {};
  if (::fstatat(dir, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
    return Failure(target + ": " + SystemError(EEXIST), EEXIST);
  if (errno != ENOENT || ::renameat(dir, from.c_str(), dir, to.c_str()) != 0)
    return Failure(target + ": " + SystemError(errno), errno);
  return {};
}
}  // namespace

StepResult LinuxCopier::CopyAndVerify(const std::string& source, const std::string& volume, const Hooks& hooks) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return Failure(source + ": " + SystemError(errno), errno);
  // The volume's folder stays open: the copy is written, read back and, if need be,
  // removed there, whatever is mounted at its path meanwhile.
  Fd dir(::open(volume.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return Failure(volume + ": " + SystemError(errno), errno);
  // Written under a name of Flashwell's own until it is checked, then given the image's name.
  const std::string name = kUnverifiedCopyName, image = FileNameOf(source);
  const std::string target = volume + "/" + name;
  Fd out(::openat(dir.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.fd < 0) return Failure(target + ": " + SystemError(errno), errno);  // nothing of ours there
  // Held open to the end, so the copy's inode cannot be freed and given to another file
  // while this function may still remove what carries it.
  struct stat written {};
  const Fd pin(::fstat(out.fd, &written) == 0 ? ::dup(out.fd) : -1);
  StepResult result =
      pin.fd >= 0 ? Write(in.fd, out, target, hooks.Sync) : Failure(target + ": " + SystemError(errno), errno);
  if (result.ok()) {
    ::fsync(dir.fd);
    if (hooks.AfterFlush) hooks.AfterFlush(target);
    result = Compare(in.fd, dir.fd, name, target, written);
  }
  if (result.ok()) {
    result = Rename(dir.fd, name, image, volume + "/" + image);
    ::fsync(dir.fd);
  }
  // Never leave a partial or bad image on the device, and never remove anything else.
  struct stat now {};
  if (!result.ok() && written.st_ino != 0 && ::fstatat(dir.fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(now, written)) {
    ::unlinkat(dir.fd, name.c_str(), 0);
    ::fsync(dir.fd);
  }
  return result;
}

LinuxCopier::LinuxCopier() = default;

LinuxCopier::~LinuxCopier() { Wait(); }

void LinuxCopier::Wait() {
  if (worker_.joinable()) worker_.join();
}

void LinuxCopier::Start(const std::string& source, const std::string& volume, StepDone done) {
  Wait();
  worker_ = std::thread([this, source, volume, done = std::move(done), hooks = hooks_] {
    const StepResult result = CopyAndVerify(source, volume, hooks);
    QMetaObject::invokeMethod(&context_, [done, result] { done(result); }, Qt::QueuedConnection);
  });
}

}  // namespace Flashwell
