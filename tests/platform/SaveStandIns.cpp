#include "platform/SaveStandIns.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {
std::atomic<bool> armed{false};
std::atomic<StandIn> standIn{StandIn::None};
std::atomic<int> stalls{0};
std::atomic<int> umasks{0};

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
// What an armed stand-in makes of a write to fd: -1 to let the real one run,
// otherwise the result (errno set).
ssize_t FakeWrite(int fd) {
  if (!armed || fd <= 2) return -1;
  switch (standIn.load()) {
    case StandIn::Stall:
      if (++stalls <= 1000) return 0;
      errno = ENOSPC;
      return -2;
    case StandIn::Disconnect:
      errno = ECONNABORTED;
      return -2;
    default:
      return -1;
  }
}
}  // namespace

ArmedStandIn::ArmedStandIn(StandIn s) {
  standIn = s;
  stalls = 0;
  umasks = 0;
  armed = true;
}
ArmedStandIn::~ArmedStandIn() { armed = false; }

int UmaskCallsWhileArmed() { return umasks; }

extern "C" {
ssize_t write(int fd, const void* buf, size_t n) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  const ssize_t fake = FakeWrite(fd);
  return fake == -1 ? real(fd, buf, n) : fake == -2 ? -1 : fake;
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const ssize_t fake = FakeWrite(fd);
  return fake == -1 ? real(fd, buf, n, at) : fake == -2 ? -1 : fake;
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  const ssize_t fake = FakeWrite(fd);
  return fake == -1 ? real(fd, buf, n, at) : fake == -2 ? -1 : fake;
}
int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  struct stat st {};
  if (armed && standIn == StandIn::FolderFlushFails && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}
int unlinkat(int dir, const char* name, int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  if (armed && standIn == StandIn::Disconnect) {
    errno = ECONNABORTED;
    return -1;
  }
  return real(dir, name, flags);
}
int renameat2(int from, const char* old, int to, const char* now, unsigned int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  if (armed && standIn == StandIn::NoRenameat2) {
    errno = ENOSYS;
    return -1;
  }
  return real(from, old, to, now, flags);
}
mode_t umask(mode_t mask) noexcept {
  static const auto real = Real<mode_t (*)(mode_t)>("umask");
  if (armed) ++umasks;
  return real(mask);
}
}
