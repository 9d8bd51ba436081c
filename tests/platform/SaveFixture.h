#pragma once

// A folder tree made for one save, as root or as the test's own user, and a record
// of everything in it (bytes, owner, group, mode, links, inode flags, extended
// attributes), so a test can say what a save changed and that it changed nothing else.

#include "platform/LoopCard.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The people of a fixture. As root: an ordinary user, another user, and a group
// both share; otherwise the test's own user (the others cannot be made).
struct People {
  uid_t User, Other;
  gid_t UserGroup, OtherGroup, Shared;
  bool Root;
  static People Here() {
    if (::geteuid() == 0) return {4242, 4343, 4242, 4343, 4500, true};
    return {::geteuid(), ::geteuid(), ::getegid(), ::getegid(), ::getegid(), false};
  }
};

// One item as a save leaves it, links not followed.
struct ItemState {
  char Kind = '?';  // f file, d folder, l link, p pipe, s socket, c and b devices
  QByteArray Bytes;  // a file's content, a link's target
  uid_t Uid = 0;
  gid_t Gid = 0;
  mode_t Mode = 0;  // the permission bits with set-id and sticky bits
  nlink_t Links = 0;
  ino_t Inode = 0;
  dev_t Device = 0;  // what a device node stands for
  int Flags = 0;     // a file's or folder's inode flags, as chattr sets them
  std::map<std::string, QByteArray> Attributes;
  bool operator==(const ItemState&) const = default;
};

// The inode flags chattr sets.
constexpr int kChattrFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_IMMUTABLE_FL | FS_APPEND_FL |
                             FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL |
                             FS_DIRSYNC_FL | FS_TOPDIR_FL | FS_NOCOW_FL | FS_DAX_FL | FS_PROJINHERIT_FL | FS_CASEFOLD_FL;
// The inode flags of the file or folder at path; 0 when they cannot be read.
inline int FlagsOf(const QByteArray& path) {
  int flags = 0;
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
  if (fd >= 0) ::close(fd);
  return flags;
}
// Sets the inode flags of the file or folder at path: 0, or -1 with errno set.
inline int SetFlags(const QByteArray& path, int flags) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  const int err = errno;
  ::close(fd);
  errno = err;
  return result;
}

inline std::map<std::string, QByteArray> AttributesOf(const QByteArray& path) {
  std::map<std::string, QByteArray> attrs;
  QByteArray names(65536, '\0');
  const ssize_t n = ::llistxattr(path.constData(), names.data(), size_t(names.size()));
  for (ssize_t at = 0; n > 0 && at < n;) {
    const std::string name(names.constData() + at);
    at += ssize_t(name.size()) + 1;
    QByteArray value(65536, '\0');
    const ssize_t v = ::lgetxattr(path.constData(), name.c_str(), value.data(), size_t(value.size()));
    attrs[name] = v >= 0 ? value.left(v) : QByteArray("<unreadable>");
  }
  return attrs;
}

inline std::optional<ItemState> StateOf(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return std::nullopt;
  ItemState s;
  s.Kind = S_ISREG(st.st_mode) ? 'f' : S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : S_ISFIFO(st.st_mode) ? 'p'
         : S_ISSOCK(st.st_mode) ? 's' : S_ISCHR(st.st_mode) ? 'c' : S_ISBLK(st.st_mode) ? 'b' : '?';
  s.Uid = st.st_uid;
  s.Gid = st.st_gid;
  s.Mode = st.st_mode & 07777;
  s.Links = st.st_nlink;
  s.Inode = st.st_ino;
  s.Device = st.st_rdev;
  if (s.Kind == 'f' || s.Kind == 'd') s.Flags = FlagsOf(path) & kChattrFlags;
  s.Attributes = AttributesOf(path);
  if (s.Kind == 'l') {
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
    s.Bytes = target.left(std::max<ssize_t>(n, 0));
  } else if (s.Kind == 'f') {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return s.Bytes = "<unreadable>", s;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.Bytes.append(buf, n);
    ::close(fd);
  }
  return s;
}

// An ACL as the system keeps it in system.posix_acl_access or _default: entries of
// tag, permissions and id, in the order the system sorts them.
struct AclEntry {
  uint16_t Tag, Perm;
  uint32_t Id = 0xFFFFFFFFu;
};
enum : uint16_t { kUserObj = 0x01, kAclUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kAclOther = 0x20 };
inline QByteArray Acl(std::initializer_list<AclEntry> entries) {
  QByteArray blob;
  const auto put = [&blob](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) blob.append(char((v >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  for (const AclEntry& e : entries) put(e.Tag, 2), put(e.Perm, 2), put(e.Id, 4);
  return blob;
}

class SaveFixture {
 public:
  SaveFixture() {
    char templ[] = "/tmp/luma-save-XXXXXX";
    if (::mkdtemp(templ)) base_ = templ;
    ::chmod(base_.constData(), 0755);
  }
  ~SaveFixture() {
    for (int fd : held_) ::close(fd);
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) ::umount2(it->constData(), MNT_DETACH);
    for (const QString& device : loops_) RunTool("losetup", {"-d", device});
    if (!base_.isEmpty()) Remove(base_), ::unlink((base_ + ".img").constData());
  }
  SaveFixture(const SaveFixture&) = delete;
  SaveFixture& operator=(const SaveFixture&) = delete;

  bool Made() const { return !base_.isEmpty(); }
  QByteArray Path(const QByteArray& name) const { return base_ + '/' + name; }

  void Folder(const QByteArray& name, mode_t mode, uid_t uid, gid_t gid) {
    Check(::mkdir(Path(name).constData(), 0700), name);
    Own(name, mode, uid, gid);
  }
  void File(const QByteArray& name, const QByteArray& bytes, mode_t mode, uid_t uid, gid_t gid) {
    const int fd = ::open(Path(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    Check(fd, name);
    if (fd >= 0) {
      Check(::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() ? 0 : -1, name);
      ::close(fd);
    }
    Own(name, mode, uid, gid);
  }
  void Attr(const QByteArray& name, const char* key, const QByteArray& value) {
    Check(::lsetxattr(Path(name).constData(), key, value.constData(), size_t(value.size()), 0), name + " " + key);
  }
  void HardLink(const QByteArray& from, const QByteArray& name) {
    Check(::link(Path(from).constData(), Path(name).constData()), name);
  }
  void Link(const QByteArray& target, const QByteArray& name) {
    Check(::symlink(target.constData(), Path(name).constData()), name);
  }
  void Fifo(const QByteArray& name) { Check(::mkfifo(Path(name).constData(), 0600), name); }
  // A device node (root only) of the kind and number given.
  void Node(const QByteArray& name, mode_t kind, dev_t device) {
    Check(::mknod(Path(name).constData(), kind | 0666, device), name);
  }
  // A socket bound at name, which the fixture keeps open.
  void Socket(const QByteArray& name) {
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    const QByteArray path = Path(name);
    Check(path.size() < qsizetype(sizeof at.sun_path) ? 0 : -1, name + " (too long a path)");
    std::memcpy(at.sun_path, path.constData(), size_t(std::min<qsizetype>(path.size(), sizeof at.sun_path - 1)));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(fd >= 0 ? ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) : -1, name);
    if (fd >= 0) held_.push_back(fd);
  }
  // Adds inode flags to the file or folder name, as chattr does, where the file system
  // takes them.
  void Flags(const QByteArray& name, int flags) {
    if (SetFlags(Path(name), FlagsOf(Path(name)) | flags) != 0)
      unavailable_ = "the file system here does not take these inode flags";
  }
  // A 32 MiB exFAT file system on a loop device, mounted at the (empty) folder name
  // through FUSE as a card is (root only), where that can be done.
  void ExfatThroughFuse(const QByteArray& name) {
    const int fd = ::open((base_ + ".img").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool made = fd >= 0 && ::ftruncate(fd, 32 << 20) == 0;
    if (fd >= 0) ::close(fd);
    QString device;
    if (!made || !RunTool("losetup", {"--find", "--show", QString::fromLocal8Bit(base_ + ".img")}, &device))
      return void(unavailable_ = "no loop device here (needs root)");
    loops_ << device;
    if (!RunTool("mkfs.exfat", {device}) || !RunTool("mount.exfat-fuse", {device, QString::fromLocal8Bit(Path(name))}))
      return void(unavailable_ = "mkfs.exfat or mount.exfat-fuse is not available");
    mounts_.push_back(Path(name));
  }
  // Why the fixture cannot be made here; empty when it was.
  const std::string& Unavailable() const { return unavailable_; }
  // A small memory file system of size bytes mounted at the folder name (root only),
  // its top folder root's, 0755.
  void Tmpfs(const QByteArray& name, int size) {
    const QByteArray options = "mode=0755,size=" + QByteArray::number(size);
    Check(::mount("tmpfs", Path(name).constData(), "tmpfs", 0, options.constData()), name);
    mounts_.push_back(Path(name));
  }

  // Everything below the fixture's top, by path relative to it.
  std::map<QByteArray, ItemState> Record() const {
    std::map<QByteArray, ItemState> all;
    Walk(QByteArray(), all);
    return all;
  }

 private:
  void Check(int result, const QByteArray& what) const {
    EXPECT_GE(result, 0) << "setting up " << what.constData() << ": " << std::strerror(errno);
  }
  void Own(const QByteArray& name, mode_t mode, uid_t uid, gid_t gid) {
    // The owner first: a change of owner clears the set-id bits.
    if (::geteuid() == 0) Check(::lchown(Path(name).constData(), uid, gid), name);
    Check(::chmod(Path(name).constData(), mode), name);
  }
  void Walk(const QByteArray& below, std::map<QByteArray, ItemState>& all) const {
    DIR* d = ::opendir((below.isEmpty() ? base_ : Path(below)).constData());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
      const QByteArray name(e->d_name);
      if (name == "." || name == "..") continue;
      const QByteArray rel = below.isEmpty() ? name : below + '/' + name;
      if (const std::optional<ItemState> s = StateOf(Path(rel))) {
        all[rel] = *s;
        if (s->Kind == 'd') Walk(rel, all);
      }
    }
    ::closedir(d);
  }
  static void Remove(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return;
    if (const int flags = (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) ? FlagsOf(path) : 0;
        flags & (FS_IMMUTABLE_FL | FS_APPEND_FL))
      SetFlags(path, flags & ~(FS_IMMUTABLE_FL | FS_APPEND_FL));
    if (S_ISDIR(st.st_mode)) {
      ::chmod(path.constData(), 0700);
      if (DIR* d = ::opendir(path.constData())) {
        while (const dirent* e = ::readdir(d))
          if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) Remove(path + '/' + e->d_name);
        ::closedir(d);
      }
      ::rmdir(path.constData());
    } else {
      ::unlink(path.constData());
    }
  }
  QByteArray base_;
  std::vector<QByteArray> mounts_;
  QStringList loops_;
  std::vector<int> held_;
  std::string unavailable_;
};

// Runs call in a child process that has become the ordinary user (its own group
// and the shared one), and gives back what call returned, sent as text.
inline QByteArray AsUser(const People& who, const std::function<QByteArray()>& call) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    const gid_t groups[] = {who.UserGroup, who.Shared};
    QByteArray answer;
    if (::setgroups(2, groups) != 0 || ::setresgid(who.UserGroup, who.UserGroup, who.UserGroup) != 0 ||
        ::setresuid(who.User, who.User, who.User) != 0)
      answer = "could not become the user";
    else
      answer = call();
    for (qsizetype at = 0; at < answer.size();) {
      const ssize_t n = ::write(pipeFds[1], answer.constData() + at, size_t(answer.size() - at));
      if (n <= 0) break;
      at += n;
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  QByteArray answer;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) answer.append(buf, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return answer;
}

inline void PrintTo(const ItemState& s, std::ostream* os) {
  *os << s.Kind << " uid " << s.Uid << " gid " << s.Gid << " mode " << std::oct << s.Mode << std::dec << " links "
      << s.Links << " inode " << s.Inode << " flags " << std::hex << s.Flags << std::dec << " bytes '" << s.Bytes.left(40).constData() << "'";
  for (const auto& [k, v] : s.Attributes) *os << " " << k << "=" << v.toHex().left(40).constData();
}
