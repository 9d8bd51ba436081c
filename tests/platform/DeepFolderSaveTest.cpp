// A save deep inside a device volume, below folders whose path is longer than the
// system names (a page): the device's rules (no link followed, no mount crossed) hold
// there as near its top, whatever steps up and down the name takes on the way.
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/SaveTarget.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Removes the item name of the folder open as dir, and all below it, by descriptors
// (a path this deep cannot be named whole).
void RemoveAt(int dir, const char* name) {
  if (::unlinkat(dir, name, 0) == 0) return;
  const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (DIR* d = sub >= 0 ? ::fdopendir(sub) : nullptr) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) RemoveAt(sub, e->d_name);
    ::closedir(d);
  } else if (sub >= 0) {
    ::close(sub);
  }
  ::unlinkat(dir, name, AT_REMOVEDIR);
}

QByteArray Content(const QByteArray& path) {
  QByteArray bytes(64, '\0');
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  const ssize_t n = fd >= 0 ? ::read(fd, bytes.data(), size_t(bytes.size())) : -1;
  if (fd >= 0) ::close(fd);
  return bytes.left(std::max<ssize_t>(n, 0));
}

// A device volume at vol (a tmpfs: a file system of its own, so mounting it needs
// root), and in it 25 folders one in another, each name 200 bytes long; at the bottom
// a folder x, a link link.osn to victim.osn, a file of the computer beside vol, and a
// link here.osn to x/a.osn. Beside vol too, a link of the computer mine.osn to
// own.osn, another file of the computer.
class DeepFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/luma-deep-XXXXXX";
    ASSERT_TRUE(::mkdtemp(templ));
    base_ = templ;
    victim_ = base_ + "/victim.osn";
    for (const QByteArray& file : {victim_, base_ + "/own.osn"}) {
      const int v = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      ASSERT_EQ(::write(v, "the computer's", 14), 14);
      ::close(v);
    }
    ASSERT_EQ(::symlink("own.osn", (base_ + "/mine.osn").constData()), 0);
    ASSERT_EQ(::mkdir((base_ + "/vol").constData(), 0755), 0);
    deep_ = base_ + "/vol";
    if (::mount("tmpfs", deep_.constData(), "tmpfs", 0, nullptr) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    mounted_ = true;
    int at = ::open(deep_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QByteArray name(200, 'd');
    for (int i = 0; i < 25; ++i) {
      ASSERT_EQ(::mkdirat(at, name.constData(), 0755), 0);
      const int next = ::openat(at, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(at);
      at = next;
      deep_ += '/' + name;
    }
    ASSERT_GT(deep_.size(), 4096);
    EXPECT_EQ(::mkdirat(at, "x", 0755), 0);
    EXPECT_EQ(::symlinkat(victim_.constData(), at, "link.osn"), 0);
    EXPECT_EQ(::symlinkat("x/a.osn", at, "here.osn"), 0);
    ::close(at);
    devices_.push_back(Platform::FileSystemAt(base_ + "/vol").value());
  }
  void TearDown() override {
    if (mounted_) ::umount2((base_ + "/vol").constData(), MNT_DETACH);
    const int top = ::open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    RemoveAt(top, base_.mid(5).constData());
    ::close(top);
  }
  QByteArray base_, victim_, deep_;
  bool mounted_ = false;
  std::vector<Platform::VolumeFileSystem> devices_;
};
}  // namespace

TEST_F(DeepFolder, KeepsToTheDevicesRulesFarBelowItsTop) {
  const QString refused = Platform::Quoted("link.osn") + " on the device is a link to " +
                          Platform::Quoted(QString::fromUtf8(victim_)) + ", which a save does not follow.";
  const QByteArray out = QByteArray("/..").repeated(26);  // from the bottom up out of vol
  const struct {
    const char* what;
    QByteArray path;
    Platform::SaveOutcome outcome;
    QString reason;
    bool device = false;  // whether a file saved is the device's
  } cases[] = {
      {"a link there", deep_ + "/link.osn", Platform::SaveOutcome::Refused, refused},
      {"a link there, reached down and up again", deep_ + "/x/../link.osn", Platform::SaveOutcome::Refused, refused},
      {"a link there that leads there", deep_ + "/here.osn", Platform::SaveOutcome::Refused,
       Platform::Quoted("here.osn") + " on the device is a link to " + Platform::Quoted("x/a.osn") +
           ", which a save does not follow."},
      {"a new name there", deep_ + "/new.osn", Platform::SaveOutcome::Saved, QString(), true},
      {"a link of the computer, reached from there up out of the device", deep_ + out + "/mine.osn",
       Platform::SaveOutcome::Saved, QString(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString reason;
    Platform::FileIdentity written;
    EXPECT_EQ(Platform::SaveTo({c.path, nullptr, devices_}, "saved", &reason, &written), c.outcome);
    EXPECT_EQ(reason.toStdString(), c.reason.toStdString());
    EXPECT_EQ(Content(victim_), "the computer's");
    if (c.outcome == Platform::SaveOutcome::Saved) {
      EXPECT_EQ(written.Volume.has_value(), c.device);
    }
  }
  EXPECT_EQ(Content(base_ + "/own.osn"), "saved");
}
