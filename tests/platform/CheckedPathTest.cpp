// The name handed to another program for an item of a device volume: the name of
// what was checked, and only while that name still leads to it on the volume.
#include "platform/NativeFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path) { return QFile::encodeName(path); }
bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class CheckedPath : public ::testing::Test {
 protected:
  void SetUp() override {
    root = QFileInfo(vol.path()).canonicalFilePath();
    ASSERT_TRUE(Write(vol.filePath("t.mp3"), "track"));
  }
  // Opens the item as the browser does, then lets change run before asking for its
  // name; the reason, or the name.
  QString NameAfter(const Platform::VolumeFileSystem& fs, const QString& item, const std::function<void()>& change) {
    QString reason;
    const int fd = Platform::OpenOnVolume(Native(item), fs, &reason);
    if (fd < 0) return "not opened: " + reason;
    change();
    const std::optional<QByteArray> name = Platform::CheckedPathOf(fd, fs, &reason);
    ::close(fd);
    return name ? QFile::decodeName(*name) : reason;
  }
  QTemporaryDir vol, outside;
  QString root;
};
}  // namespace

TEST_F(CheckedPath, TheNameMustStillLeadToWhatWasChecked) {
  const Platform::VolumeFileSystem fs = Platform::FileSystemAt(Native(vol.path())).value();
  ASSERT_TRUE(QDir(vol.path()).mkdir("f"));
  ASSERT_TRUE(Write(vol.filePath("f/m.mp3"), "track"));
  ASSERT_TRUE(Write(vol.filePath("other.mp3"), "other"));
  for (const char* folder : {"d", "e"}) ASSERT_TRUE(QDir(vol.path()).mkdir(folder));
  ASSERT_TRUE(Write(vol.filePath("d/h.mp3"), "track"));
  const QString moved = "it was moved or replaced while it was being opened.";
  const struct {
    const char* what;
    QString item;
    std::function<void()> change;
    QString name;
  } cases[] = {
      {"unchanged", vol.filePath("t.mp3"), [] {}, root + "/t.mp3"},
      {"renamed on the volume: its new name", vol.filePath("t.mp3"),
       [&] { QFile::rename(vol.filePath("t.mp3"), vol.filePath("u.mp3")); }, root + "/u.mp3"},
      {"another file put in its place", vol.filePath("u.mp3"),
       [&] { ::rename(Native(vol.filePath("other.mp3")), Native(vol.filePath("u.mp3"))); }, moved},
      {"moved off the volume", vol.filePath("f/m.mp3"),
       [&] { QFile::rename(vol.filePath("f/m.mp3"), outside.filePath("m.mp3")); },
       "it does not lie on the device."},
      // The system then names the item by the removed folder's path with " (deleted)"
      // after it: that name now leads, through the link, to another name of the item.
      {"its folder removed and a link at the folder's name to another name of it", vol.filePath("d/h.mp3"),
       [&] {
         ::link(Native(vol.filePath("d/h.mp3")), Native(vol.filePath("e/h.mp3 (deleted)")));
         QFile::remove(vol.filePath("d/h.mp3"));
         QDir(vol.path()).rmdir("d");
         QFile::link("e", vol.filePath("d"));
       },
       moved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NameAfter(fs, c.item, c.change).toStdString(), c.name.toStdString());
  }
}

// The device unmounted after its item was opened: the name the system gives the
// item then is no name on the computer, and nothing is handed on.
TEST_F(CheckedPath, NothingIsHandedOnOnceTheDeviceIsGone) {
  const QByteArray at = Native(vol.path());
  if (::mount("tmpfs", at.constData(), "tmpfs", 0, nullptr) != 0) GTEST_SKIP() << "cannot mount here (needs root)";
  ASSERT_TRUE(Write(vol.filePath("t.mp3"), "the device's track"));
  ASSERT_TRUE(Write(outside.filePath("t.mp3"), "a track of the computer"));
  const Platform::VolumeFileSystem fs = Platform::FileSystemAt(at).value();
  bool unmounted = false;
  EXPECT_EQ(NameAfter(fs, vol.filePath("t.mp3"), [&] { unmounted = ::umount2(at.constData(), MNT_DETACH) == 0; })
                .toStdString(),
            "the device is gone.");
  EXPECT_TRUE(unmounted);
  if (!unmounted) ::umount2(at.constData(), MNT_DETACH);
  // An item of the device with nothing at its place now is refused for the same reason.
  QString reason;
  EXPECT_LT(Platform::OpenOnVolume(Native(vol.filePath("only-on-the-device.osn")), fs, &reason), 0);
  EXPECT_EQ(reason.toStdString(), "the device is gone.");
}
