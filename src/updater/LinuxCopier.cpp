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

void SyncFolder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) ::fsync(dir.fd);
}

StepResult Write(int in, const std::string& target) {
  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.fd < 0) return Failure(target + ": " + SystemError(errno), errno);
  std::vector<char> buffer(kChunk);
  for (;;) {
    const ssize_t n = ReadFull(in, buffer.data(), buffer.size());
    if (n < 0) return Failure("reading the firmware file: " + SystemError(errno), errno);
    if (n == 0) break;
    if (!WriteFull(out.fd, buffer.data(), static_cast<std::size_t>(n)))
      return Failure(target + ": " + SystemError(errno), errno);
  }
  if (::fsync(out.fd) != 0) return Failure(target + ": " + SystemError(errno), errno);
  if (::close(out.Release()) != 0) return Failure(target + ": " + SystemError(errno), errno);
  return {};
}

// Reads the copy back from the device (its cached pages dropped first) and compares.
StepResult Compare(const std::string& source, const std::string& target) {
  Fd a(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  Fd b(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (a.fd < 0) return Failure(source + ": " + SystemError(errno), errno);
  if (b.fd < 0) return Failure(target + ": " + SystemError(errno), errno);
  ::posix_fadvise(b.fd, 0, 0, POSIX_FADV_DONTNEED);
  struct stat sa {}, sb {};
  if (::fstat(a.fd, &sa) != 0 || ::fstat(b.fd, &sb) != 0) return Failure(SystemError(errno), errno);
  if (sa.st_size != sb.st_size) return {StepResult::Kind::Mismatch, "the copy's size differs", 0};
  std::vector<char> x(kChunk), y(kChunk);
  for (;;) {
    const ssize_t n = ReadFull(a.fd, x.data(), x.size());
    const ssize_t m = ReadFull(b.fd, y.data(), y.size());
    if (n < 0 || m < 0) return Failure("reading back: " + SystemError(errno), errno);
    if (n != m || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) != 0)
      return {StepResult::Kind::Mismatch, "the copy's bytes differ", 0};
    if (n == 0) return {};
  }
}
}  // namespace

StepResult LinuxCopier::CopyAndVerify(const std::string& source, const std::string& volume,
                                      const std::function<void(const std::string& copy)>& afterFlush) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return Failure(source + ": " + SystemError(errno), errno);
  const std::string target = volume + "/" + FileNameOf(source);
  StepResult result = Write(in.fd, target);
  if (result.ok()) {
    SyncFolder(volume);
    if (afterFlush) afterFlush(target);
    result = Compare(source, target);
  }
  if (!result.ok()) {
    ::unlink(target.c_str());  // never leave a partial or bad image on the device
    SyncFolder(volume);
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
  worker_ = std::thread([this, source, volume, done = std::move(done), hook = afterFlush_] {
    const StepResult result = CopyAndVerify(source, volume, hook);
    QMetaObject::invokeMethod(&context_, [done, result] { done(result); }, Qt::QueuedConnection);
  });
}

}  // namespace Flashwell
