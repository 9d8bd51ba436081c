// The verified copy over a temporary folder standing in for the device volume, with the
// device's flush and its stored bytes stood in for where a case needs it.
#include "updater/LinuxCopier.h"

#include "platform/SaveStandIns.h"
#include "updater/TestFiles.h"
#include "updater/core/FirmwareImages.h"
#include "updater/core/Volumes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace Flashwell;

namespace {
// The volume's items and their bytes (a folder's: empty).
QMap<QString, QByteArray> Contents(const QString& folder) {
  QMap<QString, QByteArray> contents;
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    contents[name] = ReadFile(folder + "/" + name);
  return contents;
}
}  // namespace

// The copy is written under Flashwell's own name, checked (the file it wrote, read back), and
// only then given the image's name; whatever fails (the folder's flush after the rename too),
// it removes only what it wrote, and it never overwrites an item of either name.
TEST(LinuxCopier, WritesFlushesComparesRenamesAndRemovesOnlyItsOwnCopy) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol"), old = tmp.filePath("vol-before");
  const QString source = tmp.filePath("OrivenFW2.12.bin");
  QByteArray image(300000, '\0');
  for (int i = 0; i < image.size(); ++i) image[i] = char(i * 7 + i / 251);
  WriteFile(source, image);
  const QByteArray mine = "a user's own file that happens to have the name";
  const QString named = "OrivenFW2.12.bin", unverified = kUnverifiedCopyName;
  using Volume = QMap<QString, QByteArray>;

  int syncs = 0;
  // A folder's flush that fails while the folder holds an item of the name given.
  const auto failWith = [&](const QString& name) {
    return [&vol, name](int folder) { return QFile::exists(vol + "/" + name) ? (errno = EIO, -1) : ::fsync(folder); };
  };
  QStringList seen;  // the copy as the hooks see it
  const struct {
    const char* what;
    CopyHooks hooks;
    QString before;  // a file of this name is on the volume before the copy
    StepResult::Kind outcome;
    Volume after;  // the volume afterwards
  } cases[] = {
      {"copied, flushed, read back equal and renamed",
       {[&](int fd) { return ++syncs, ::fsync(fd); }, [&](const std::string&) { seen << Contents(vol).keys(); }},
       {}, StepResult::Kind::Ok, {{named, image}}},
      {"the flush fails", {[](int) { return errno = EIO, -1; }}, {}, StepResult::Kind::Failed, {}},
      {"the device stores other bytes",
       {{}, [](const std::string& c) {
          QFile f(QString::fromStdString(c));
          f.open(QIODevice::ReadWrite);
          f.seek(150000);
          f.write("X");
        }},
       {}, StepResult::Kind::Mismatch, {}},
      {"a user's file takes the copy's place before the read-back",
       {{}, [&](const std::string& c) {
          QFile::remove(QString::fromStdString(c));
          WriteFile(QString::fromStdString(c), mine);
        }},
       {}, StepResult::Kind::Mismatch, {{unverified, mine}}},
      {"a file of the image's name is already there", {}, named, StepResult::Kind::Failed, {{named, mine}}},
      {"a file of the image's name appears during the copy",
       {{}, [&](const std::string&) { WriteFile(vol + "/" + named, mine); }}, {}, StepResult::Kind::Failed,
       {{named, mine}}},
      {"an item of the copy's own name is already there", {}, unverified, StepResult::Kind::Failed,
       {{unverified, mine}}},
      {"a file with the image's very bytes takes the copy's place before the read-back",
       {{}, [&](const std::string& c) {
          QFile::remove(QString::fromStdString(c));
          WriteFile(QString::fromStdString(c), image);
        }},
       {}, StepResult::Kind::Mismatch, {{unverified, image}}},
      {"the folder's flush before the read-back fails", {{}, {}, failWith(unverified)}, {}, StepResult::Kind::Failed,
       {}},
      {"the folder's flush after the rename fails", {{}, {}, failWith(named)}, {}, StepResult::Kind::Failed, {}},
      {"another volume at the place before the read-back",
       {{}, [&](const std::string& c) {
          QFile f(QString::fromStdString(c));
          f.open(QIODevice::ReadWrite);
          f.write("X");  // the written copy is bad
          f.close();
          QDir().rename(vol, old);
          QDir().mkpath(vol);
          WriteFile(QString::fromStdString(c), mine);
        }},
       {}, StepResult::Kind::Mismatch, {{unverified, mine}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(vol).removeRecursively();
    QDir(old).removeRecursively();
    QDir().mkpath(vol);
    if (!c.before.isEmpty()) WriteFile(vol + "/" + c.before, mine);
    const StepResult r = LinuxCopier::CopyAndVerify(*OpenImageFile(source.toStdString()), vol.toStdString(), c.hooks);
    EXPECT_EQ(r.Outcome, c.outcome) << r.Reason;
    EXPECT_EQ(Contents(vol), c.after);
    EXPECT_TRUE(Contents(old).isEmpty());  // the bad copy went from the volume it was written on
  }
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(seen, QStringList{unverified});  // checked under its own name, before the rename
}

// What the chosen path leads to is refused at once unless it is a regular file: a named
// pipe put in the image's place is not waited on (nor read without end), nor is a device.
TEST(LinuxCopier, OpensOnlyARegularFileAndNeverWaits) {
  QTemporaryDir tmp;
  const std::string pipe = tmp.filePath("pipe.bin").toStdString();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string device = tmp.filePath("zero.bin").toStdString();
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  const std::string folder = tmp.filePath("folder.bin").toStdString();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const struct {
    std::string path, reason;
  } cases[] = {
      {pipe, "it is a named pipe, not a file"},
      {device, "it is a device, not a file"},
      {folder, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::future<std::string> opened = std::async(std::launch::async, [&c] {
      try {
        OpenImageFile(c.path);
        return std::string("opened");
      } catch (const IOError& e) {
        return std::string(e.what());
      }
    });
    if (opened.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ADD_FAILURE() << "still waiting to open it";
      // A writer lets the waiting open go on.
      const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(opened.get(), c.reason);
  }
}

// A device that takes none of the bytes written (a FUSE daemon may answer so) fails the
// copy with an error of its own, not with whatever error the system reported last.
TEST(LinuxCopier, ACopyTheDeviceTakesNoneOfFailsSayingSo) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol"), source = tmp.filePath("OrivenFW2.12.bin");
  WriteFile(source, QByteArray(300000, 'f'));
  ASSERT_TRUE(QDir().mkpath(vol));
  const std::shared_ptr<OpenImage> image = OpenImageFile(source.toStdString());
  StepResult r;
  {
    const ArmedStandIn stall(StandIn::Stall);
    errno = 0;
    r = LinuxCopier::CopyAndVerify(*image, vol.toStdString());
  }
  EXPECT_EQ(r.Outcome, StepResult::Kind::Failed);
  EXPECT_EQ(r.Reason, vol.toStdString() + "/" + kUnverifiedCopyName + ": Input/output error");
  EXPECT_EQ(r.Code, EIO);
  EXPECT_TRUE(Contents(vol).isEmpty());
}

// A named pipe put at the copy's name before the read-back is never waited on: the copy is
// read back through the file it was written through, and the name that no longer leads to it
// is a mismatch. The pipe stays; the copy goes.
TEST(LinuxCopier, APipeAtTheCopysNameIsNeitherWaitedForNorRead) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol"), source = tmp.filePath("OrivenFW2.12.bin");
  WriteFile(source, QByteArray(300000, 'f'));
  ASSERT_TRUE(QDir().mkpath(vol));
  const std::string copy = (vol + "/" + kUnverifiedCopyName).toStdString();
  const CopyHooks hooks{{}, [](const std::string& c) {
                          ASSERT_EQ(::unlink(c.c_str()), 0);
                          ASSERT_EQ(::mkfifo(c.c_str(), 0600), 0);
                        }};
  const std::shared_ptr<OpenImage> image = OpenImageFile(source.toStdString());
  std::future<StepResult> copied =
      std::async(std::launch::async, [&] { return LinuxCopier::CopyAndVerify(*image, vol.toStdString(), hooks); });
  if (copied.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "the copy waits for the pipe";
    const int writer = ::open(copy.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // lets it go on
    if (writer >= 0) ::close(writer);
  }
  const StepResult r = copied.get();
  EXPECT_EQ(r.Outcome, StepResult::Kind::Mismatch) << r.Reason;
  EXPECT_EQ(QDir(vol).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{kUnverifiedCopyName});
  struct stat left {};
  ASSERT_EQ(::lstat(copy.c_str(), &left), 0);
  EXPECT_TRUE(S_ISFIFO(left.st_mode));
}

// Where the system has no renameat2, the copy is renamed with a plain rename, but only after
// the image's name was found free: an item that took it meanwhile is never replaced.
TEST(LinuxCopier, WithoutRenameat2AnItemOfTheImagesNameIsNeverReplaced) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol"), source = tmp.filePath("OrivenFW2.12.bin");
  const QByteArray image(300000, 'f'), mine = "a user's own file that happens to have the name";
  WriteFile(source, image);
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "the name taken before the rename" : "the name free");
    QDir(vol).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(vol));
    CopyHooks hooks;
    if (taken) hooks.AfterFlush = [&](const std::string&) { WriteFile(vol + "/OrivenFW2.12.bin", mine); };
    StepResult r;
    {
      const ArmedStandIn noRenameat2(StandIn::NoRenameat2);
      r = LinuxCopier::CopyAndVerify(*OpenImageFile(source.toStdString()), vol.toStdString(), hooks);
    }
    EXPECT_EQ(r.Outcome, taken ? StepResult::Kind::Failed : StepResult::Kind::Ok) << r.Reason;
    EXPECT_EQ(Contents(vol), (QMap<QString, QByteArray>{{"OrivenFW2.12.bin", taken ? mine : image}}));
    EXPECT_EQ(r.Code, taken ? EEXIST : 0);
  }
}

// An image found on the volume is read back and compared with the chosen one, and only a
// regular file is: what is no file is a mismatch, opened without waiting; nothing is written
// or removed.
TEST(LinuxCopier, ChecksAnImageFoundOnTheVolume) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol"), source = tmp.filePath("OrivenFW2.12.bin");
  const QByteArray image(300000, 'f');
  WriteFile(source, image);
  ASSERT_TRUE(QDir().mkpath(vol));
  const auto in = [&](const char* name) { return (vol + "/" + name).toStdString(); };
  WriteFile(vol + "/equal.bin", image);
  WriteFile(vol + "/other.bin", QByteArray(image).replace(299999, 1, "g"));
  WriteFile(vol + "/longer.bin", image + "f");
  ASSERT_EQ(::mkfifo(in("pipe.bin").c_str(), 0600), 0);
  ASSERT_TRUE(QFile::link(source, vol + "/link.bin"));
  ASSERT_TRUE(QDir().mkpath(vol + "/folder.bin"));
  const struct {
    const char* name;
    StepResult::Kind outcome;
  } cases[] = {
      {"equal.bin", StepResult::Kind::Ok},          {"other.bin", StepResult::Kind::Mismatch},
      {"longer.bin", StepResult::Kind::Mismatch},   {"pipe.bin", StepResult::Kind::Mismatch},
      {"link.bin", StepResult::Kind::Mismatch},     {"folder.bin", StepResult::Kind::Mismatch},
      {"missing.bin", StepResult::Kind::Failed},
  };
  const std::shared_ptr<OpenImage> held = OpenImageFile(source.toStdString());
  const QStringList before = QDir(vol).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::future<StepResult> checked =
        std::async(std::launch::async, [&] { return LinuxCopier::CheckCopied(*held, vol.toStdString(), c.name); });
    if (checked.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ADD_FAILURE() << "still waiting";
      const int writer = ::open(in(c.name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    const StepResult r = checked.get();
    EXPECT_EQ(r.Outcome, c.outcome) << r.Reason;
    EXPECT_FALSE(r.CacheOnly);  // a file system of the kernel reads the medium
  }
  EXPECT_EQ(QDir(vol).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
}
