// Which file system a device volume is: the card it was found with, mounted again or
// not, and no other card put in the same reader or file system mounted at its place;
// what lies on it is reached through the mount at the volume's place, not through
// another mount inside it. Real loop devices and mounts (needs root; skips otherwise).
#include "platform/LoopCard.h"
#include "platform/NativeFiles.h"
#include "platform/SaveTarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace {
QByteArray Native(const QString& path) { return QFile::encodeName(path); }
bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
QByteArray Content(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}
// What opening the item at path on the volume gives: "opened", or the reason.
std::string OpenedOrWhy(const QString& path, const Platform::VolumeFileSystem& volume) {
  QString reason;
  const int fd = Platform::OpenOnVolume(Native(path), volume, &reason);
  if (fd < 0) return reason.toStdString();
  ::close(fd);
  return "opened";
}
// The names a listing of folder shows, or "not listed".
std::string Listing(const QString& folder, const Platform::VolumeFileSystem& volume) {
  QStringList names;
  const bool read = Platform::ListFolder(Native(folder), volume, {}, [&](const Platform::FolderEntry& e) {
    if (e.Name != "lost+found") names << QFile::decodeName(e.Name);
    return true;
  });
  names.sort();
  return read ? names.join(", ").toStdString() : "not listed";
}
// Mounts at place a new card of loop (or, for card false, a file system with no serial),
// empty; the reason when that cannot be done here.
std::string MountNew(LoopCard& loop, const QTemporaryDir& tmp, const QString& place, bool card) {
  QString why;
  if (!QDir().mkpath(place) || !loop.Make(tmp.filePath("card.img"), &why)) return why.toStdString();
  if (!(card ? loop.MountAt(place) : loop.MountTmpfs(place))) return "cannot mount here";
  QDir(place).rmdir("lost+found");
  return std::string();
}
}  // namespace

TEST(DeviceIdentity, TheSameCardIsTheDeviceAnotherOneIsNot) {
  const std::string gone = "the device is gone.";
  const struct {
    const char* what;
    bool card;  // an ext4 card, else a file system with no serial (tmpfs)
    std::function<bool(LoopCard&, const QString& place, const QString& tmp)> change;
    std::string opened, listed;
    bool holding = true;  // whether a volume is mounted at the place now, to save onto
  } cases[] = {
      {"unchanged", true, [](LoopCard&, const QString&, const QString&) { return true; }, "opened", "a.osn"},
      {"another card in the same reader, mounted at the same place", true,
       [](LoopCard& c, const QString& place, const QString&) {
         return c.Unmount(place) && c.Reformat() && c.MountAt(place) && Write(place + "/a.osn", "another card's");
       },
       gone, "not listed"},
      {"the same card mounted again after another mount came and went", true,
       [](LoopCard& c, const QString& place, const QString& tmp) {
         return c.Unmount(place) && QDir().mkpath(tmp + "/other") && c.MountTmpfs(tmp + "/other") &&
                c.MountAt(place) && c.Unmount(tmp + "/other");
       },
       "opened", "a.osn"},
      {"the same card mounted again at another place, then at its place", true,
       [](LoopCard& c, const QString& place, const QString& tmp) {
         return c.Unmount(place) && QDir().mkpath(tmp + "/else") && c.MountAt(tmp + "/else") && c.MountAt(place);
       },
       "opened", "a.osn"},
      {"the same card in another reader, at its place", true,
       [](LoopCard& c, const QString& place, const QString&) {
         return c.Unmount(place) && c.Attach() && c.MountAt(place);
       },
       "opened", "a.osn"},
      {"one of the same card's folders at its place", true,
       [](LoopCard& c, const QString& place, const QString& tmp) {
         return c.Unmount(place) && QDir().mkpath(tmp + "/whole") && c.MountAt(tmp + "/whole") &&
                QDir().mkpath(tmp + "/whole/sub") && Write(tmp + "/whole/sub/a.osn", "the card's other file") &&
                ::mount(Native(tmp + "/whole/sub"), Native(place), nullptr, MS_BIND, nullptr) == 0;
       },
       gone, "not listed"},
      {"unmounted, a file of the computer at its place", true,
       [](LoopCard& c, const QString& place, const QString&) {
         return c.Unmount(place) && Write(place + "/a.osn", "the computer's");
       },
       gone, "not listed", false},
      {"a file system with no serial, another one at its place", false,
       [](LoopCard& c, const QString& place, const QString&) {
         return c.Unmount(place) && c.MountTmpfs(place) && Write(place + "/a.osn", "another one's");
       },
       gone, "not listed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir tmp;
    const QString place = tmp.filePath("card");
    LoopCard card;
    if (const std::string why = MountNew(card, tmp, place, c.card); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(Write(place + "/a.osn", "the device's"));
    const Platform::VolumeFileSystem volume = Platform::FileSystemAt(Native(place)).value();
    EXPECT_EQ(volume.Serial.isEmpty(), !c.card);
    // The same file opened as one of the computer's own (a stick the device watch does
    // not list): its offered save writes it only on the same file system.
    const int fd = ::open(Native(place + "/a.osn").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Platform::FileIdentity own = Platform::IdentityOf(fd);
    ::close(fd);
    ASSERT_TRUE(c.change(card, place, tmp.path()));
    const QByteArray there = Content(place + "/a.osn");
    EXPECT_EQ(Platform::SaveTo({Native(place + "/a.osn"), &own, {}}, "saved again", nullptr, nullptr),
              c.opened == "opened" ? Platform::SaveOutcome::Saved : Platform::SaveOutcome::Refused);
    EXPECT_EQ(Content(place + "/a.osn"), c.opened == "opened" ? "saved again" : there);
    EXPECT_EQ(Platform::StillMounted(volume), c.opened == "opened");
    EXPECT_EQ(OpenedOrWhy(place + "/a.osn", volume), c.opened);
    EXPECT_EQ(Listing(place, volume), c.listed);
    // A session saved there under another name, while the device watch lists the
    // volume, keeps the volume as it is mounted there now.
    if (c.holding) {
      const std::vector<Platform::VolumeFileSystem> devices{Platform::FileSystemAt(Native(place)).value()};
      Platform::FileIdentity written;
      ASSERT_EQ(Platform::SaveTo({Native(place + "/new.osn"), nullptr, devices}, "saved", nullptr, &written),
                Platform::SaveOutcome::Saved);
      ASSERT_TRUE(written.Volume.has_value());
      EXPECT_TRUE(Platform::StillMounted(*written.Volume));
    }
    ::umount2(Native(place).constData(), MNT_DETACH);  // the bound folder, which the card does not know
  }
}

// A folder of the device's own file system mounted again over another folder of it
// (a bind mount) is not the volume's own listing: the same device, another mount.
TEST(DeviceIdentity, AMountInsideTheVolumeOfItsOwnFileSystemIsNotTheVolume) {
  for (const bool card : {true, false}) {
    SCOPED_TRACE(card ? "a card" : "a file system with no serial");
    QTemporaryDir tmp;
    const QString place = tmp.filePath("card");
    LoopCard loop;
    if (const std::string why = MountNew(loop, tmp, place, card); !why.empty()) GTEST_SKIP() << why;
    for (const char* folder : {"own", "sub"}) ASSERT_TRUE(QDir(place).mkdir(folder));
    ASSERT_TRUE(Write(place + "/own/x.osn", "the device's, in another folder"));
    ASSERT_TRUE(Write(place + "/sub/x.osn", "hidden by the mount"));
    const Platform::VolumeFileSystem volume = Platform::FileSystemAt(Native(place)).value();
    ASSERT_EQ(::mount(Native(place + "/own"), Native(place + "/sub"), nullptr, MS_BIND, nullptr), 0);
    const std::string inside = "it lies on another volume mounted inside the device.";
    EXPECT_EQ(OpenedOrWhy(place + "/sub/x.osn", volume), inside);
    EXPECT_EQ(OpenedOrWhy(place + "/sub", volume), inside);
    EXPECT_EQ(OpenedOrWhy(place + "/own/x.osn", volume), "opened");
    EXPECT_EQ(Listing(place, volume), "own");
    EXPECT_EQ(Listing(place + "/sub", volume), "not listed");
    EXPECT_TRUE(Platform::StillMounted(volume));
    ::umount2(Native(place + "/sub").constData(), MNT_DETACH);
  }
}
