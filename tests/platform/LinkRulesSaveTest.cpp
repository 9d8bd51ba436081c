// Which links a save follows to the name chosen: the computer's as the system lets
// the user follow them (not another user's link in a shared folder), and a device's
// never, on whichever mount of the device's file system the name lies.
#include "platform/LoopCard.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/SaveStandIns.h"
#include "platform/SaveTarget.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
std::string Content(const QByteArray& path) {
  QFile f(QFile::decodeName(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "(cannot be read)";
}
bool Write(const QByteArray& path, const QByteArray& bytes, mode_t mode = 0644) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  if (fd >= 0) ::close(fd);
  return ok;
}
const char* C(const QByteArray& path) { return path.constData(); }
// A link at at to target, owned by uid.
bool Link(const QByteArray& target, const QByteArray& at, uid_t uid = 0) {
  return ::symlink(C(target), C(at)) == 0 && ::lchown(C(at), uid, uid) == 0;
}

// The system's protection of links in shared folders switched on (as most systems have
// it) while this lives, and put back as it was after.
class ProtectedLinks {
 public:
  ProtectedLinks() {
    QFile setting(kSetting);
    if (setting.open(QIODevice::ReadOnly)) was_ = setting.readAll().trimmed();
    on_ = was_ == "1" || Set("1");
  }
  ~ProtectedLinks() {
    if (!was_.isEmpty() && was_ != "1") Set(was_);
  }
  bool On() const { return on_; }

 private:
  static bool Set(const QByteArray& value) {
    QFile setting(kSetting);
    return setting.open(QIODevice::WriteOnly) && setting.write(value + '\n') > 0 && setting.flush();
  }
  static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
  QByteArray was_;
  bool on_ = false;
};
}  // namespace

// Root saves onto names in a folder that everyone may write to and only owners delete
// from (as /tmp): another user's link there is not followed (the system refuses it,
// and so does the save), root's own is.
TEST(LinkRules, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links to another user";
  const ProtectedLinks protection;
  if (!protection.On()) GTEST_SKIP() << "the system's protection of links in shared folders cannot be switched on here";
  QTemporaryDir tmp;
  const QByteArray base = QFile::encodeName(tmp.path()), secret = base + "/private/secret.osn";
  ASSERT_EQ(::mkdir(C(base + "/private"), 0700), 0);
  ASSERT_TRUE(Write(secret, "root's own", 0600));
  ASSERT_EQ(::mkdir(C(base + "/shared"), 0777), 0);
  ASSERT_EQ(::chmod(C(base + "/shared"), 01777), 0);
  const uid_t someone = 4321;
  ASSERT_TRUE(Link(secret, base + "/shared/x.osn", someone));
  ASSERT_TRUE(Link(base + "/private", base + "/shared/in", someone));
  ASSERT_TRUE(Link(secret, base + "/shared/mine.osn"));
  const struct {
    const char* what;
    const char* name;
    Platform::SaveOutcome outcome;
    QString reason;
  } cases[] = {
      {"another user's link to root's file", "shared/x.osn", Platform::SaveOutcome::Refused,
       Platform::Quoted("x.osn") + " is a link to " + Platform::Quoted(QFile::decodeName(secret)) +
           ", which the system does not let this user follow."},
      {"root's file reached through another user's link to its folder", "shared/in/secret.osn",
       Platform::SaveOutcome::Refused,
       Platform::Quoted("in") + " is a link to " + Platform::Quoted(QFile::decodeName(base) + "/private") +
           ", which the system does not let this user follow."},
      {"root's own link there", "shared/mine.osn", Platform::SaveOutcome::Saved, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString reason;
    EXPECT_EQ(Platform::SaveTo({base + '/' + c.name, nullptr, {}}, "saved", &reason, nullptr), c.outcome);
    EXPECT_EQ(reason.toStdString(), c.reason.toStdString());
    EXPECT_EQ(Content(secret), c.outcome == Platform::SaveOutcome::Saved ? "saved" : "root's own");
  }
  struct stat st {};
  ASSERT_EQ(::lstat(C(base + "/shared/x.osn"), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Root saves onto another user's name in a shared folder (as /tmp) where that user
// trades his link to root's private file with a file of his own: the save follows the
// link only to where the system's own open of it led, never by the link's text read
// before the swap.
class SwappedLink : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links to another user";
    if (!protection.On()) GTEST_SKIP() << "the system's protection of links in shared folders cannot be switched on here";
    ASSERT_EQ(::chmod(C(base), 0755), 0);
    ASSERT_EQ(::mkdir(C(base + "/private"), 0700), 0);
    ASSERT_TRUE(Write(secret, "root's own", 0600));
    ASSERT_EQ(::mkdir(C(base + "/shared"), 0777), 0);
    ASSERT_EQ(::chmod(C(base + "/shared"), 01777), 0);
    ASSERT_TRUE(Link(secret, base + "/shared/x.osn", kSomeone));
    ASSERT_TRUE(Write(base + "/shared/his.osn", "his own", 0644));
    ASSERT_EQ(::chown(C(base + "/shared/his.osn"), kSomeone, kSomeone), 0);
  }
  static constexpr uid_t kSomeone = 4321;
  const ProtectedLinks protection;
  QTemporaryDir tmp;
  const QByteArray base = QFile::encodeName(tmp.path()), secret = base + "/private/secret.osn";
};

// The name swapped right between the save's reading of the link and the system's check.
TEST_F(SwappedLink, AtTheSystemsCheckIsNotFollowed) {
  QString reason;
  Platform::SaveOutcome outcome;
  {
    const ArmedStandIn armed(StandIn::SwapAtFollow, 0, "x.osn", "his.osn");
    outcome = Platform::SaveTo({base + "/shared/x.osn", nullptr, {}}, "saved", &reason, nullptr);
  }
  EXPECT_EQ(outcome, Platform::SaveOutcome::Refused);
  EXPECT_EQ(reason.toStdString(),
            (Platform::Quoted("x.osn") + " was changed while the save followed it as a link.").toStdString());
  EXPECT_EQ(Content(secret), "root's own");
  EXPECT_EQ(Content(base + "/shared/x.osn"), "his own");  // swapped, left as he left it
}

// The other user, a process of his own, swaps the two names again and again while
// root saves onto the name many times: root's file is never written. (The shared
// folder is a memory file system, where a save waits for no disk, so that the saves
// come often enough to meet the swaps.)
TEST_F(SwappedLink, AgainAndAgainByAnotherUserNeverLeadsTheSaveToRootsFile) {
  const QByteArray x = base + "/shared/x.osn", his = base + "/shared/his.osn";
  ASSERT_EQ(::mount("tmpfs", C(base + "/shared"), "tmpfs", 0, "mode=1777"), 0) << std::strerror(errno);
  const std::unique_ptr<const QByteArray, void (*)(const QByteArray*)> mounted(
      new QByteArray(base + "/shared"), [](const QByteArray* at) {
        ::umount2(C(*at), MNT_DETACH);
        delete at;
      });
  ASSERT_TRUE(Link(secret, x, kSomeone));
  ASSERT_TRUE(Write(his, "his own", 0644));
  ASSERT_EQ(::chown(C(his), kSomeone, kSomeone), 0);
  const pid_t swapper = ::fork();
  if (swapper == 0) {
    if (::setresgid(kSomeone, kSomeone, kSomeone) != 0 || ::setresuid(kSomeone, kSomeone, kSomeone) != 0) ::_exit(1);
    for (;;) {
      ::renameat2(AT_FDCWD, C(x), AT_FDCWD, C(his), RENAME_EXCHANGE);
      // A save that replaced his link with a file: he makes it anew.
      struct stat a {}, b {};
      if (::lstat(C(x), &a) == 0 && ::lstat(C(his), &b) == 0 && !S_ISLNK(a.st_mode) && !S_ISLNK(b.st_mode)) {
        ::unlink(C(his));
        ::symlink(C(secret), C(his));
      }
    }
  }
  ASSERT_GT(swapper, 0);
  int saved = 0, refused = 0;
  QElapsedTimer saving;
  saving.start();
  for (int i = 0; saving.elapsed() < 3000; ++i) {
    const Platform::SaveOutcome outcome =
        Platform::SaveTo({x, nullptr, {}}, "saved " + QByteArray::number(i), nullptr, nullptr);
    saved += outcome == Platform::SaveOutcome::Saved;
    refused += outcome == Platform::SaveOutcome::Refused;
    // A save that replaced his link made root's file there, which the shared folder
    // does not let him move: he gets it, as he would by saving over it himself.
    struct stat at {};
    if (::lstat(C(x), &at) == 0 && S_ISREG(at.st_mode) && at.st_uid != kSomeone) ::lchown(C(x), kSomeone, kSomeone);
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_EQ(Content(secret), "root's own");
  EXPECT_GT(saved, 0) << "his file was never there to be saved over";
  EXPECT_GT(refused, 0) << "his link was never there to be refused";
}

// A card on a loop device, mounted as the device volume vol, with links on it that
// lead off it; a folder of it mounted again elsewhere (bind), the card mounted a
// second time (again) and in a second reader (other). Through each, a save follows
// none of its links, and a file saved there is saved again through the same mount.
TEST(LinkRules, ADevicesRulesHoldOnEveryMountOfItsFileSystem) {
  QTemporaryDir tmp;
  const QByteArray base = QFile::encodeName(tmp.path()), victim = base + "/home/victim.osn";
  LoopCard card;
  if (QString why; !card.Make(tmp.filePath("card.img"), &why)) GTEST_SKIP() << why.toStdString();
  for (const char* folder : {"vol", "bind", "again", "other", "home"})
    ASSERT_EQ(::mkdir(C(base + '/' + folder), 0755), 0);
  ASSERT_TRUE(Write(victim, "the computer's"));
  if (!card.MountAt(tmp.filePath("vol"))) GTEST_SKIP() << "cannot mount the card here";
  for (const char* folder : {"/vol/sub", "/vol/sub/deeper"}) ASSERT_EQ(::mkdir(C(base + folder), 0755), 0);
  ASSERT_TRUE(Link(victim, base + "/vol/sub/out.osn"));
  ASSERT_TRUE(Link(base + "/home", base + "/vol/sub/Sessions"));
  const std::vector<Platform::VolumeFileSystem> devices{Platform::FileSystemAt(base + "/vol").value()};
  ASSERT_EQ(::mount(C(base + "/vol/sub"), C(base + "/bind"), nullptr, MS_BIND, nullptr), 0);
  const std::unique_ptr<const QByteArray, void (*)(const QByteArray*)> bound(
      new QByteArray(base + "/bind"), [](const QByteArray* at) {
        ::umount2(C(*at), MNT_DETACH);
        delete at;
      });
  ASSERT_TRUE(card.MountAt(tmp.filePath("again")));

  const auto refused = [&](const char* name, const char* link, const QByteArray& target) {
    SCOPED_TRACE(name);
    QString reason;
    EXPECT_EQ(Platform::SaveTo({base + '/' + name, nullptr, devices}, "saved", &reason, nullptr),
              Platform::SaveOutcome::Refused);
    EXPECT_EQ(reason, Platform::Quoted(link) + " on the device is a link to " + Platform::Quoted(QFile::decodeName(target)) +
                          ", which a save does not follow.");
    EXPECT_EQ(Content(victim), "the computer's");
    EXPECT_FALSE(QFile::exists(tmp.filePath("home/x.osn")));
  };
  refused("bind/out.osn", "out.osn", victim);
  refused("bind/Sessions/x.osn", "Sessions", base + "/home");
  refused("again/sub/out.osn", "out.osn", victim);

  // A new file through the folder mounted elsewhere is the device's, and is found
  // again from the top of that mount, however the name went there.
  for (const char* name : {"bind/new.osn", "bind/deeper/../new.osn", "bind/../bind/new.osn"}) {
    SCOPED_TRACE(name);
    Platform::FileIdentity written;
    ASSERT_EQ(Platform::SaveTo({base + '/' + name, nullptr, devices}, "first", nullptr, &written),
              Platform::SaveOutcome::Saved);
    ASSERT_TRUE(written.Volume.has_value());
    QString reason;
    EXPECT_EQ(Platform::SaveTo({base + "/bind/new.osn", &written, devices}, "second", &reason, nullptr),
              Platform::SaveOutcome::Saved)
        << reason.toStdString();
    EXPECT_EQ(Content(base + "/vol/sub/new.osn"), "second");
  }

  // The card in a second reader (a loop device of its own, which other tests may have
  // taken all of).
  ::sync();  // what the first reader wrote, on the card for the second to read
  if (!card.Attach() || !card.MountAt(tmp.filePath("other")))
    GTEST_SKIP() << "cannot attach and mount a second loop device here";
  refused("other/sub/out.osn", "out.osn", victim);
}
