// The verified copy over a temporary folder standing in for the device volume, with the
// device's flush and its stored bytes stood in for where a case needs it.
#include "updater/LinuxCopier.h"

#include "updater/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace Flashwell;

namespace {
QStringList Items(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
}  // namespace

TEST(LinuxCopier, WritesFlushesComparesAndRemovesOnlyItsOwnCopy) {
  QTemporaryDir tmp;
  const QString vol = tmp.filePath("vol"), old = tmp.filePath("vol-before");
  const QString source = tmp.filePath("OrivenFW2.12.bin");
  QByteArray image(300000, '\0');
  for (int i = 0; i < image.size(); ++i) image[i] = char(i * 7 + i / 251);
  WriteFile(source, image);
  const QByteArray mine = "a user's own file that happens to have the image's name";
  const QString copy = vol + "/OrivenFW2.12.bin";

  int syncs = 0;
  const struct {
    const char* what;
    CopyHooks hooks;
    bool before;  // a file of the image's name is on the volume before the copy
    StepResult::Kind outcome;
    QStringList items;  // on the volume afterwards
    QByteArray bytes;   // of its file of the image's name
  } cases[] = {
      {"copied, flushed and read back equal", {[&](int fd) { return ++syncs, ::fsync(fd); }}, false,
       StepResult::Kind::Ok, {"OrivenFW2.12.bin"}, image},
      {"the flush fails", {[](int) { return errno = EIO, -1; }}, false, StepResult::Kind::Failed, {}, QByteArray()},
      {"the device stores other bytes",
       {{}, [](const std::string& c) {
          QFile f(QString::fromStdString(c));
          f.open(QIODevice::ReadWrite);
          f.seek(150000);
          f.write("X");
        }},
       false, StepResult::Kind::Mismatch, {}, QByteArray()},
      {"a user's file takes the copy's place before the read-back",
       {{}, [&](const std::string& c) {
          QFile::remove(QString::fromStdString(c));
          WriteFile(QString::fromStdString(c), mine);
        }},
       false, StepResult::Kind::Mismatch, {"OrivenFW2.12.bin"}, mine},
      {"a file of that name is already there", {}, true, StepResult::Kind::Failed, {"OrivenFW2.12.bin"}, mine},
      {"another volume at the place before the read-back",
       {{}, [&](const std::string& c) {
          QFile f(QString::fromStdString(c));
          f.open(QIODevice::ReadWrite);
          f.write("X");  // the written copy is bad
          f.close();
          QDir().rename(vol, old);
          QDir().mkpath(vol);
          WriteFile(copy, mine);
        }},
       false, StepResult::Kind::Mismatch, {"OrivenFW2.12.bin"}, mine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(vol).removeRecursively();
    QDir(old).removeRecursively();
    QDir().mkpath(vol);
    if (c.before) WriteFile(copy, mine);
    const StepResult r = LinuxCopier::CopyAndVerify(source.toStdString(), vol.toStdString(), c.hooks);
    EXPECT_EQ(r.Outcome, c.outcome) << r.Reason;
    EXPECT_EQ(Items(vol), c.items);
    EXPECT_EQ(ReadFile(copy), c.bytes);
    EXPECT_TRUE(Items(old).isEmpty());  // the bad copy went from the volume it was written on
  }
  EXPECT_EQ(syncs, 1);
}
