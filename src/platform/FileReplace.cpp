#include "platform/FileReplace.h"

#include "platform/Descriptor.h"
#include "platform/MessageText.h"
#include "platform/NativeFilesDetail.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace Platform {

namespace {
const QByteArray kTemporaryPrefix = ".lumacraft-save-";
constexpr qsizetype kTemporaryLetters = 10;
constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
// A write that took no byte: a failure of its own, which has no error number.
constexpr int kNoProgress = -1;

QString NotWritable() { return QStringLiteral("it is not writable."); }
QString ReplacedMeanwhile() { return QStringLiteral("it was replaced while it was being saved."); }

bool SameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
// The file written, open as fd: its file system and its number there.
FileIdentity Written(int fd) {
  FileIdentity id;
  struct stat st {};
  id.Known = ::fstat(fd, &st) == 0;
  id.Device = id.Known ? quint64(st.st_dev) : 0;
  id.Inode = id.Known ? quint64(st.st_ino) : 0;
  return id;
}

// Whether err says that the file system's device went away: a medium taken out, a
// device's file system daemon gone or its connection aborted.
bool DeviceWentAway(int err) { return err == ENODEV || err == ENOMEDIUM || err == ENOTCONN || err == ECONNABORTED; }

// Why a save failed with err; touched: the file at the name may have been changed.
QString Why(int err, bool touched) {
  if (DeviceWentAway(err))
    return touched ? QStringLiteral("the device was disconnected during the save; the file on it may not be whole.")
                   : QStringLiteral("the device was disconnected during the save; the file on it was not changed.");
  const QString reason =
      err == kNoProgress ? QStringLiteral("the file system took none of the bytes written") : qt_error_string(err);
  return touched ? reason + QStringLiteral("; the file may not be whole.")
                 : err == kNoProgress ? reason + '.' : reason;
}

// Why a move of the new file over the name failed with err, when the name no longer
// holds the old file (gone: known to be gone) or that could not be checked; kept:
// the temporary called temp may still hold the new content.
QString WhyAfterMove(int err, bool gone, bool kept, const QByteArray& temp) {
  QString why = DeviceWentAway(err) ? QStringLiteral("the device was disconnected during the save") : qt_error_string(err);
  why += gone ? QStringLiteral("; the file is no longer there")
              : QStringLiteral("; whether the file is still there as it was could not be checked");
  if (kept) why += QStringLiteral("; its new content may be in the hidden file '") + QString::fromLatin1(temp) +
                   QStringLiteral("' in its folder");
  return why + '.';
}

// Writes size bytes of data at offset at: 0, or why not.
int WriteAt(int fd, const char* data, qsizetype size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return kNoProgress;
    data += n;
    size -= n;
    at += n;
  }
  return 0;
}

QByteArray TemporaryName() {
  QByteArray name = kTemporaryPrefix;
  for (qsizetype i = 0; i < kTemporaryLetters; ++i)
    name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
  return name;
}

// Makes a temporary file in dir with mode (less the process's mask), open for writing.
// -1 with errno set when none can be made.
int MakeTemporary(int dir, mode_t mode, QByteArray* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = TemporaryName();
    const int fd = ::openat(dir, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The names of the extended attributes of what path leads to; nothing when they
// cannot be read. A file system without them has none.
std::optional<std::vector<QByteArray>> AttributeNames(const QByteArray& path) {
  for (;;) {
    ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    QByteArray list(std::max<ssize_t>(size, 0), '\0');
    if (size > 0) size = ::listxattr(path.constData(), list.data(), static_cast<size_t>(list.size()));
    if (size < 0 && errno == ERANGE) continue;  // grown meanwhile
    if (size < 0) return errno == ENOTSUP ? std::make_optional(std::vector<QByteArray>()) : std::nullopt;
    std::vector<QByteArray> names;
    for (const QByteArray& name : list.left(size).split('\0'))
      if (!name.isEmpty()) names.push_back(name);
    return names;
  }
}
std::optional<QByteArray> AttributeValue(const QByteArray& path, const QByteArray& name) {
  for (;;) {
    ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0);
    QByteArray value(std::max<ssize_t>(size, 0), '\0');
    if (size > 0) size = ::getxattr(path.constData(), name.constData(), value.data(), static_cast<size_t>(value.size()));
    if (size < 0 && errno == ERANGE) continue;
    if (size < 0) return std::nullopt;
    return value.left(size);
  }
}

// Gives the file open as to the extended attributes of the file open as from (ACLs
// among them), and no others but those the system sets itself. File capabilities
// are privileges, never carried to another file. False when one cannot be read or set.
bool CopyAttributes(int from, int to) {
  const std::optional<std::vector<QByteArray>> had = AttributeNames(SelfPath(from));
  const std::optional<std::vector<QByteArray>> has = AttributeNames(SelfPath(to));
  if (!had || !has) return false;
  for (const QByteArray& name : *has)
    if (std::find(had->begin(), had->end(), name) == had->end() && !name.startsWith("security.") &&
        ::fremovexattr(to, name.constData()) != 0)
      return false;
  for (const QByteArray& name : *had) {
    if (name == "security.capability") continue;
    const std::optional<QByteArray> value = AttributeValue(SelfPath(from), name);
    if (!value || ::fsetxattr(to, name.constData(), value->constData(), static_cast<size_t>(value->size()), 0) != 0)
      return false;
  }
  return true;
}

// The inode flags a user may choose (those chattr sets), as FS_IOC_GETFLAGS gives them.
constexpr int kChosenFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_IMMUTABLE_FL | FS_APPEND_FL |
                             FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL |
                             FS_DIRSYNC_FL | FS_TOPDIR_FL | FS_NOCOW_FL | FS_DAX_FL | FS_PROJINHERIT_FL | FS_CASEFOLD_FL;
// The inode flags of the file open as fd: none on a file system that has none,
// nothing when they cannot be read.
std::optional<int> FlagsOf(int fd) {
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) return flags;
  return errno == ENOTTY ? std::make_optional(0) : std::nullopt;
}
// The flags that keep a file from being written (immutable) or from being written but
// at its end, renamed or removed (append-only).
constexpr int kLockingFlags = FS_IMMUTABLE_FL | FS_APPEND_FL;
// The inode flags of the file open as fd (for naming only), read through a descriptor
// of its own; nothing when they cannot be read.
std::optional<int> FlagsOfFile(int fd) {
  const Descriptor file{::open(SelfPath(fd).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  return file.ok() ? FlagsOf(file.fd()) : std::nullopt;
}
// Why the file open as fd (for naming only) may be neither rewritten nor replaced, by
// the flags the system keeps for it; empty when it may be. The system tells them also
// to one who may not read the file.
QString FlagsForbid(int fd) {
  struct statx sx {};
  const bool told = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) == 0;
  std::optional<int> flags;  // read only where the system's answer does not tell
  const auto has = [&](__u64 attribute, int flag) {
    if (told && (sx.stx_attributes_mask & attribute)) return (sx.stx_attributes & attribute) != 0;
    if (!flags) flags = FlagsOfFile(fd).value_or(0);
    return (*flags & flag) != 0;
  };
  if (has(STATX_ATTR_IMMUTABLE, FS_IMMUTABLE_FL))
    return QStringLiteral("it is marked immutable, which lets nothing change it.");
  if (has(STATX_ATTR_APPEND, FS_APPEND_FL))
    return QStringLiteral("it is marked append-only, which lets nothing but additions at its end be written to it.");
  return QString();
}
// Gives the file open as to the chosen inode flags of the file open as from (for
// naming only). False when they cannot be read or set, or when they would keep the
// new file from being written, moved into place or removed (such a file is not
// replaced).
bool CopyFlags(int from, int to) {
  const std::optional<int> had = FlagsOfFile(from);
  std::optional<int> has = FlagsOf(to);
  if (!had || !has || (*had & kLockingFlags)) return false;
  // What the file system made of the change is read back: some take flags they do not keep.
  if (int want = (*has & ~kChosenFlags) | (*had & kChosenFlags); want != *has) {
    ::ioctl(to, FS_IOC_SETFLAGS, &want);
    has = FlagsOf(to);
  }
  return has && (*has & kChosenFlags) == (*had & kChosenFlags);
}

// Makes the new file open as fd the same as the old one (old, st) in all but its
// content: owner and group, inode flags, extended attributes, permission bits without
// the set-id and sticky bits. False when it cannot be.
bool MakeSame(int fd, int old, const struct stat& st) {
  struct stat now {};
  // Some file systems take a change of owner they cannot keep without a word.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0 || ::fstat(fd, &now) != 0 || now.st_uid != st.st_uid ||
      now.st_gid != st.st_gid)
    return false;
  return CopyFlags(old, fd) && CopyAttributes(old, fd) && ::fchmod(fd, st.st_mode & 0777) == 0;
}

// Flushes the folder's entries to the medium: 0, or why not. A folder that may not
// be read cannot be opened to be flushed; its whole file system is (through file).
int FlushFolder(int dir, int file) {
  const Descriptor folder{::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (!folder.ok() && errno == EACCES) return ::syncfs(file) == 0 ? 0 : errno;
  if (!folder.ok() || ::fsync(folder.fd()) != 0) return errno;
  return 0;
}

// Looks at the item name of the folder open as dir as its file system has it now:
// 0 with its device and number in st, or why not. Not as the system remembers it:
// after a FUSE daemon went away, the system still answers from its memory.
int LookNow(int dir, const QByteArray& name, struct stat* st) {
  struct statx now {};
  if (::statx(dir, name.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_INO, &now) != 0) return errno;
  st->st_dev = makedev(now.stx_dev_major, now.stx_dev_minor);
  st->st_ino = now.stx_ino;
  return 0;
}

enum class Step { Done, Failed, InPlace };

// One save of bytes as the item name of the folder open as dir.
class Replacement {
 public:
  Replacement(int dir, const QByteArray& name, const QByteArray& bytes) : dir_(dir), name_(name), bytes_(bytes) {}

  // Writes a new file and moves it over name, which held was (nothing: nullptr). For
  // a regular file there (open as oldFd), InPlace when the new file cannot be made
  // the same file.
  Step Anew(const struct stat* was, int oldFd) {
    const bool file = oldFd >= 0;
    QByteArray temp;
    const Descriptor fd{MakeTemporary(dir_, file ? 0600 : 0666, &temp)};
    if (!fd.ok() && (errno == EACCES || errno == EPERM)) {
      if (file) return Step::InPlace;
      return Refuse(QStringLiteral("the folder ") + QuotedName(PathOfDescriptor(dir_).value_or(QByteArray())) +
                    QStringLiteral(" does not let a new file be made in it."));
    }
    if (!fd.ok()) return Fail(errno, false);
    if (file && !MakeSame(fd.fd(), oldFd, *was)) {
      ::unlinkat(dir_, temp.constData(), 0);
      return Step::InPlace;
    }
    int err = WriteAt(fd.fd(), bytes_.constData(), bytes_.size(), 0);
    if (err == 0 && ::fsync(fd.fd()) != 0) err = errno;
    if (err != 0) {
      ::unlinkat(dir_, temp.constData(), 0);
      return Fail(err, false);
    }
    if (::renameat(dir_, temp.constData(), dir_, name_.constData()) != 0) return MoveFailed(errno, was, fd.fd(), temp);
    if ((err = FlushFolder(dir_, fd.fd())) != 0) return Fail(err, true);
    id = Written(fd.fd());
    return Step::Done;
  }

  // Writes the regular file at name, open as held (for naming only) and examined as
  // was, itself.
  Step InPlace(int held, const struct stat& was) {
    const Descriptor fd{::open(SelfPath(held).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (!fd.ok() && errno == EACCES) return Refuse(NotWritable());
    if (!fd.ok()) return Fail(errno, false);
    struct stat st {}, there {};
    if (::fstat(fd.fd(), &st) != 0) return Fail(errno, false);
    if (::fstatat(dir_, name_.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !SameItem(there, was))
      return Refuse(ReplacedMeanwhile());
    const qsizetype size = bytes_.size();
    const qsizetype oldSize = static_cast<qsizetype>(st.st_size);
    if (size > oldSize) {
      // The part beyond the old end first: a disk that is full fails here, and the
      // file cut back to its old end is as it was.
      int err = WriteAt(fd.fd(), bytes_.constData() + oldSize, size - oldSize, oldSize);
      if (err == 0 && ::fdatasync(fd.fd()) != 0) err = errno;
      if (err != 0) {
        const bool cut = ::ftruncate(fd.fd(), oldSize) == 0;
        // The system clears the set-id bits at the first write of one who may not
        // keep them; the owner gets them back.
        struct stat now {};
        if (cut && ::fstat(fd.fd(), &now) == 0 && now.st_mode != st.st_mode) ::fchmod(fd.fd(), st.st_mode & 07777);
        return Fail(err, !cut);
      }
    }
    int err = WriteAt(fd.fd(), bytes_.constData(), std::min(size, oldSize), 0);
    if (err == 0 && size < oldSize && ::ftruncate(fd.fd(), size) != 0) err = errno;
    if (err == 0 && ::fsync(fd.fd()) != 0) err = errno;
    // Saved, the file keeps no set-id bit (as a new file would not); one who may not
    // change its mode had them cleared by the write.
    if (err == 0 && (st.st_mode & 07000) && ::fchmod(fd.fd(), st.st_mode & 0777) != 0 && errno != EPERM) err = errno;
    if (err != 0) return Fail(err, true);
    id = Written(fd.fd());
    return Step::Done;
  }

  Step Refuse(const QString& why) {
    reason = why;
    return Step::Failed;
  }
  Step Fail(int err, bool touched) { return Refuse(Why(err, touched)); }

  QString reason;
  FileIdentity id;

 private:
  // The move of the temporary (open as fd) over name failed with err. Where the move
  // may have been done in part (a file system whose move is several writes, cut
  // short), only what is found is told, and the temporary, which may then be the
  // only copy of the session, is left alone.
  Step MoveFailed(int err, const struct stat* was, int fd, const QByteArray& temp) {
    struct stat there {}, mine {}, left {};
    const int look = LookNow(dir_, name_, &there);
    const bool gone = look == ENOENT;
    if (was ? look == 0 && SameItem(there, *was) : gone) {
      ::unlinkat(dir_, temp.constData(), 0);
      return Fail(err, false);
    }
    if (look == 0 && ::fstat(fd, &mine) == 0 && SameItem(there, mine)) return Fail(err, true);
    return Refuse(WhyAfterMove(err, gone, LookNow(dir_, temp, &left) != ENOENT, temp));
  }

  int dir_;
  const QByteArray& name_;
  const QByteArray& bytes_;
};
}  // namespace

bool ReplaceIn(int dir, const QByteArray& name, const QByteArray& bytes, QString* error, FileIdentity* written) {
  const auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  if (name.isEmpty() || name == "." || name == "..") return fail(qt_error_string(EISDIR));
  if (name.contains('/') || name.contains('\0')) return fail(qt_error_string(EINVAL));

  Replacement r(dir, name, bytes);
  Step step = Step::Failed;
  struct stat st {};
  if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return fail(Why(errno, false));
    step = r.Anew(nullptr, -1);
  } else if (S_ISLNK(st.st_mode)) {
    step = r.Anew(&st, -1);
  } else if (!S_ISREG(st.st_mode)) {
    return fail(NotAFile(st.st_mode));
  } else {
    // The file examined, held while its owner, mode and attributes are read and
    // written through when it is written in place.
    const Descriptor old{::openat(dir, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    struct stat held {};
    if (!old.ok() || ::fstat(old.fd(), &held) != 0 || !SameItem(held, st)) return fail(ReplacedMeanwhile());
    // A file whose flags let nothing rewrite or replace it is refused before anything
    // is made.
    if (const QString why = FlagsForbid(old.fd()); !why.isEmpty()) return fail(why);
    if (::faccessat(dir, name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
      return fail(errno == EACCES ? NotWritable() : Why(errno, false));
    step = held.st_nlink == 1 ? r.Anew(&held, old.fd()) : Step::InPlace;
    if (step == Step::InPlace) step = r.InPlace(old.fd(), held);
  }
  if (step != Step::Done) return fail(r.reason);
  if (written) {
    *written = r.id;
    written->Where = ChildPath(PathOfDescriptor(dir).value_or(QByteArray()), name);
  }
  return true;
}

}  // namespace Platform
