#include "platform/SaveStandIns.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {
std::atomic<bool> armed{false};
std::atomic<StandIn> standIn{StandIn::None};
// The errno that Failed() and Disconnect's writes set; FlagsRefused treats 0 as a faked success.
std::atomic<int> failWith{ECONNABORTED};
QByteArray swapName, swapOther;
bool swapped = false;           // the stand-in that swaps a name in has done so
int socketHeld = -1;            // the socket put at the name
// Counts Stall's zero-byte writes; each arming restarts it, so each save gets its own thousand.
std::atomic<int> stalls{0};
std::atomic<int> umasks{0};
std::atomic<bool> gone{false};  // the device went away (MoveGone)
pid_t holder = 0;               // the process holding the temporary locked
int pipeReader = -1;            // the reading end of the pipe put at the name

template <typename F>
F Real(const char* name) {
  // RTLD_NEXT finds the next definition after this program's own, so a wrapper can reach libc's
  // call without calling itself.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
bool Is(StandIn s) { return armed && standIn == s; }
// Sets the armed error and gives the -1 that a failing system call returns, so callers can write
// return Failed().
int Failed() {
  errno = failWith;
  return -1;
}
// What an armed stand-in makes of a write to fd: -1 to let the real one run,
// otherwise the result (errno set).
ssize_t FakeWrite(int fd) {
  // Descriptors 0 to 2 always go to the real call. -2 stands for a faked failure because -1
  // already means pass through; the wrappers turn -2 back into -1.
  if (!armed || fd <= 2) return -1;
  switch (standIn.load()) {
    case StandIn::Stall:
      // The first 1000 writes after arming return 0 bytes; the 1001st and every later one fails
      // with ENOSPC.
      if (++stalls <= 1000) return 0;
      errno = ENOSPC;
      return -2;
    case StandIn::Disconnect:
      errno = failWith;
      return -2;
    default:
      return -1;
  }
}
// Whether an armed stand-in fails the flush of fd (errno set).
bool FlushFails(int fd) {
  struct stat st {};
  // A descriptor that fstat cannot describe is left to the real flush.
  if (!armed || fd <= 2 || ::fstat(fd, &st) != 0) return false;
  if (standIn == StandIn::FolderFlushFails && S_ISDIR(st.st_mode)) return errno = EIO, true;
  if (standIn == StandIn::FlushFindsDiskFull && S_ISREG(st.st_mode)) return errno = ENOSPC, true;
  // Once MoveGone has fired, a flush of any file or folder fails with the given error.
  if (gone) return Failed(), true;
  return false;
}

using OpenAt = int (*)(int, const char*, int, ...);
// Another process opens the file name of the folder open as dir and holds it locked
// for five seconds; back once it holds it.
void HoldLocked(OpenAt real, int dir, const char* name) {
  int ready[2];
  if (::pipe(ready) != 0) return;
  // A failed fork leaves holder at -1: there is no child, no wait on the pipe, and no second try
  // from openat, which needs holder to be 0.
  holder = ::fork();
  if (holder == 0) {
    const int fd = real(dir, name, O_RDONLY | O_CLOEXEC);
    // The child writes to the pipe only after flock returns, so the parent's read returns once the
    // lock is held, or at once if the open failed.
    if (fd >= 0) ::flock(fd, LOCK_EX);
    (void)!::write(ready[1], "x", 1);
    const timespec wait{5, 0};
    ::nanosleep(&wait, nullptr);
    ::_exit(0);
  }
  ::close(ready[1]);
  char c;
  if (holder > 0) (void)!::read(ready[0], &c, 1);
  ::close(ready[0]);
}
// A named pipe takes the name of the item name in the folder open as dir, with a
// reader of it open.
void PutPipeAt(OpenAt real, int dir, const char* name) {
  static const auto move = Real<int (*)(int, const char*, int, const char*)>("renameat");
  const char* side = ".standin-pipe";
  // The pipe is made under a side name and moved onto name in one rename, so name never goes
  // missing in between. If the side name already exists, mkfifoat fails and nothing is planted.
  if (::mkfifoat(dir, side, 0600) != 0) return;
  // O_NONBLOCK lets the read end open while there is no writer yet. real is libc's openat, so this
  // open does not re-enter the wrapper.
  pipeReader = real(dir, side, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  move(dir, side, dir, name);
}
// A socket, bound, takes the name of the item name in the folder open as dir.
void PutSocketAt(int dir, const char* name) {
  static const auto move = Real<int (*)(int, const char*, int, const char*)>("renameat");
  const char* side = ".standin-socket";
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  const QByteArray folder = "/proc/self/fd/" + QByteArray::number(dir) + "/" + side;
  // Bound by a path the folder's descriptor names: short enough for any folder.
  std::memcpy(at.sun_path, folder.constData(), std::min(size_t(folder.size()), sizeof at.sun_path - 1));
  socketHeld = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // bind creates the socket's file under the side name; if socket or bind fails, nothing is moved.
  if (socketHeld < 0 || ::bind(socketHeld, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return;
  move(dir, side, dir, name);
}
}  // namespace

// Resets the swap, the counters and the gone flag before setting armed, so no wrapper acts on the
// previous save's state.
ArmedStandIn::ArmedStandIn(StandIn s, int error, const QByteArray& name, const QByteArray& other) {
  standIn = s;
  failWith = error;
  swapName = name;
  swapOther = other;
  swapped = false;
  stalls = 0;
  umasks = 0;
  gone = false;
  armed = true;
}
ArmedStandIn::~ArmedStandIn() {
  // Disarmed first, so no wrapper fakes anything during teardown; the lock holder is killed and
  // reaped rather than left to sleep out its five seconds.
  armed = false;
  if (holder > 0) {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
  holder = 0;
  if (pipeReader >= 0) ::close(pipeReader);
  pipeReader = -1;
  if (socketHeld >= 0) ::close(socketHeld);
  socketHeld = -1;
}

int UmaskCallsWhileArmed() { return umasks; }
bool WaitedForAnotherProcess() {
  // WNOHANG: returns true only when the holder has already exited and is reaped here. holder then
  // goes back to 0, so the destructor does not kill it and a later creation may start another
  // holder.
  if (holder <= 0 || ::waitpid(holder, nullptr, WNOHANG) != holder) return false;
  holder = 0;
  return true;
}
bool PipeWasOpened() {
  // A reader of a pipe sees it hung up once a writer has opened it and gone.
  pollfd p{pipeReader, POLLIN, 0};
  // A zero timeout means poll reports the current state without waiting.
  return pipeReader >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

extern "C" {
// These functions carry libc's names with C linkage, so the save's calls bind to them. Each static
// caches the real function pointer on first use.
ssize_t write(int fd, const void* buf, size_t n) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  const ssize_t fake = FakeWrite(fd);
  // A fake of 0 from Stall is returned as 0 bytes written.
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
  return FlushFails(fd) ? -1 : real(fd);
}
int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  return FlushFails(fd) ? -1 : real(fd);
}
int unlinkat(int dir, const char* name, int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  // Under Disconnect, or once MoveGone has fired, any removal fails.
  if (Is(StandIn::Disconnect) || gone) return Failed();
  return real(dir, name, flags);
}
int ioctl(int fd, unsigned long request, ...) noexcept {
  static const auto real = Real<int (*)(int, unsigned long, ...)>("ioctl");
  va_list args;
  va_start(args, request);
  // The single argument is taken as a pointer whatever the request, and passed on unchanged.
  void* argument = va_arg(args, void*);
  va_end(args);
  // Only the setting of inode flags is refused. With an error number of 0, the call is skipped and
  // reported as done.
  if (Is(StandIn::FlagsRefused) && request == FS_IOC_SETFLAGS && fd > 2) return failWith == 0 ? 0 : Failed();
  return real(fd, request, argument);
}
int fchown(int fd, uid_t uid, gid_t gid) noexcept {
  static const auto real = Real<int (*)(int, uid_t, gid_t)>("fchown");
  if (Is(StandIn::ChownIgnored) && fd > 2) return 0;
  return real(fd, uid, gid);
}
int renameat(int from, const char* name, int to, const char* newName) noexcept {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  static const auto remove = Real<int (*)(int, const char*, int)>("unlinkat");
  if (Is(StandIn::MoveFails)) return Failed();
  if (Is(StandIn::MoveCut)) return remove(to, newName, 0), Failed();
  if (Is(StandIn::MoveLost)) return remove(to, newName, 0), remove(from, name, 0), Failed();
  if (Is(StandIn::MoveDone)) return real(from, name, to, newName), Failed();
  // Sets gone, so later flushes, removals and forced-sync statx calls fail too; nothing is moved.
  if (Is(StandIn::MoveGone)) return gone = true, Failed();
  return real(from, name, to, newName);
}
int statx(int dir, const char* name, int flags, unsigned mask, struct statx* st) noexcept {
  static const auto real = Real<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
  if (gone && (flags & AT_STATX_FORCE_SYNC)) return Failed();
  return real(dir, name, flags, mask, st);
}
int openat(int dir, const char* name, int flags, ...) {
  static const auto real = Real<OpenAt>("openat");
  mode_t mode = 0;
  // The mode is passed as a variadic argument only when a file may be created, so it is read only
  // then.
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  // Swapped in right before the open: after the save looked at the name.
  const bool named = armed && swapName == name && !swapped && (flags & O_PATH) && !(flags & O_DIRECTORY);
  // swapped is set before planting, so only the first matching open does it. The plant comes
  // before the real open, so that open meets the pipe or socket.
  if (named && (flags & O_NOFOLLOW) && standIn == StandIn::PipeBeforeLook) {
    swapped = true;
    PutPipeAt(real, dir, name);
  } else if (named && (flags & O_NOFOLLOW) && standIn == StandIn::SocketBeforeLook) {
    swapped = true;
    PutSocketAt(dir, name);
  } else if (named && !(flags & O_NOFOLLOW) && standIn == StandIn::SwapAtFollow) {
    swapped = true;
    Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(dir, name, dir, swapOther.constData(),
                                                                                  RENAME_EXCHANGE);
  }
  const int fd = real(dir, name, flags, mode);
  // A failed open, or one made while disarmed, gets no after-effects.
  if (fd < 0 || !armed) return fd;
  // O_CREAT with O_EXCL marks a newly made file; requiring holder to be 0 keeps to one holder at a
  // time.
  if (standIn == StandIn::TemporaryLocked && (flags & O_CREAT) && (flags & O_EXCL) && holder == 0)
    HoldLocked(real, dir, name);
  // Planted after the real open, so the returned descriptor still refers to the original item
  // while the name now leads to the pipe. The pipeReader < 0 check limits this to one pipe per
  // arming.
  if (standIn == StandIn::PipeAtName && (flags & O_PATH) && !(flags & O_DIRECTORY) && swapName == name &&
      pipeReader < 0)
    PutPipeAt(real, dir, name);
  return fd;
}
int faccessat(int dir, const char* name, int mode, int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int, int)>("faccessat");
  // The real answer is taken before the item is made append-only, so the caller is told what held
  // before the change.
  const int result = real(dir, name, mode, flags);
  if (Is(StandIn::AppendOnlyAfterLook) && swapName == name && !swapped) {
    swapped = true;
    // O_NONBLOCK and O_NOFOLLOW keep this open from waiting on a pipe or following a link at the
    // name.
    const int fd = Real<OpenAt>("openat")(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    int attributes = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0) {
      attributes |= FS_APPEND_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &attributes);
    }
    if (fd >= 0) ::close(fd);
  }
  return result;
}
ssize_t listxattr(const char* path, char* list, size_t size) noexcept {
  static const auto real = Real<ssize_t (*)(const char*, char*, size_t)>("listxattr");
  if (Is(StandIn::AttributesUnlisted)) return Failed();
  return real(path, list, size);
}
int renameat2(int from, const char* old, int to, const char* now, unsigned int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  if (Is(StandIn::NoRenameat2)) {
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
