#include "browser/BrowserLB.h"
#include "browser/VolumeFixture.h"
#include "platform/FlippingNames.h"
#include "platform/LogCapture.h"
#include "platform/NativeFiles.h"
#include "platform/TrackFixtures.h"
#include "platform/TrackLength.h"
#include "shell/OSNFIleTypes.h"

#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
class BrowserListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { OSNFIleTypes::_Initialize(); }
  // The folder (the volume's top when empty) as the browser lists it.
  std::optional<std::vector<BrowserLB::Entry>> List(const QString& folder = QString()) const {
    return BrowserLB::ListFolder(NativePath(folder.isEmpty() ? vol.Path() : folder),
                                 Platform::FileSystemAt(NativePath(vol.Path())).value());
  }
  // The length column of the volume's top level, by name.
  QMap<QString, QString> Lengths() const {
    QMap<QString, QString> shown;
    if (const auto entries = List())
      for (const auto& e : *entries) shown[e.Name] = e.Length;
    return shown;
  }
  VolumeFolder vol;
  LogCapture log;
};
}  // namespace

TEST(FormatTime, HoursMinutesSeconds) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "00:00:00"},      {59, "00:00:59"},      {60, "00:01:00"},        {754, "00:12:34"},
      {3661, "01:01:01"},   {65535, "18:12:15"},   {86399, "23:59:59"},     {86400, "24:00:00"},
      {360000, "100:00:00"},
  };
  for (const auto& [secs, text] : cases) EXPECT_EQ(BrowserLB::FormatTime(secs), text) << secs;
}

TEST_F(BrowserListTest, SessionLengthIsHeaderWordTwo) {
  vol.Write("a.osn", VolumeFolder::Session(754));
  vol.Write("max.osn", VolumeFolder::Session(65535));
  // Too short for word 2, or empty: 0. A folder with a session's name has no length.
  vol.Write("short.osn", Words({1, 7}));
  vol.Write("empty.osn", QByteArray());
  vol.MakeFolder("dir.osn");
  const QMap<QString, QString> expected = {{"a.osn", "00:12:34"},   {"max.osn", "18:12:15"}, {"short.osn", "00:00:00"},
                                           {"empty.osn", "00:00:00"}, {"dir.osn", ""}};
  EXPECT_EQ(Lengths(), expected);
  // Without a file to read from: 0.
  EXPECT_EQ(BrowserLB::LengthOf(-1, NativePath(vol.Path("a.osn"))), 0);
  EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(BrowserListTest, TrackLengthsAndBrokenTracks) {
  vol.Write("c.mp3", Mp3Bytes(2500));
  vol.Write("d.WAV", WavBytes(8000, 20000));
  vol.Write("broken.mp3", "not a track");
  vol.Write("empty.wav", QByteArray());
  vol.Write("notes.txt", "text");
  const QMap<QString, QString> expected = {
      {"c.mp3", "00:01:00"}, {"d.WAV", "00:00:02"}, {"broken.mp3", "00:00:00"}, {"empty.wav", "00:00:00"}};
  EXPECT_EQ(Lengths(), expected);
  QStringList lines = log.Lines();
  lines.sort();
  EXPECT_EQ(lines, QStringList({"Error Getting Song Length for broken.mp3",
                                "Error Getting Song Length for empty.wav"}));
}

TEST_F(BrowserListTest, RealTracksShowTheirTrueWholeSeconds) {
  for (const TrackFixture& t : kTrackFixtures) ASSERT_TRUE(QFile::copy(TrackFixturePath(t.File), vol.Path(t.File)));
  const auto entries = List();
  ASSERT_TRUE(entries);
  QMap<QString, QString> shown;
  for (const auto& e : *entries) shown[e.Name] = e.Length;
  for (const TrackFixture& t : kTrackFixtures) EXPECT_EQ(shown.value(t.File).toStdString(), t.Shown) << t.File;
  EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(BrowserListTest, ListsVisibleFoldersAndFilesOfKnownTypes) {
  vol.FillListingFixture();
  // What a save cut short by the device's removal leaves beside the session.
  const QByteArray leftover = ".lumacraft-save-0123456789";
  vol.WriteNative(leftover, VolumeFolder::Session(1));
  const auto entries = List();
  ASSERT_TRUE(entries);
  const QString date = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
  struct Row {
    QString name, length, date;
    bool folder;
  };
  std::vector<Row> rows;
  for (const auto& e : *entries) {
    EXPECT_EQ(e.Path, NativePath(vol.Path(e.Name)));
    rows.push_back({e.Name, e.Length, e.Date, e.Folder});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, "a.osn");
  EXPECT_EQ(rows[0].length, "00:12:34");
  EXPECT_EQ(rows[0].date, date);
  EXPECT_EQ(rows[1].name, "b");
  EXPECT_TRUE(rows[1].folder);
  EXPECT_EQ(rows[1].length, "");
  EXPECT_EQ(rows[2].name, "c.mp3");
  EXPECT_EQ(rows[2].length, "00:01:00");
  EXPECT_EQ(rows[3].name, "d.wav");
  EXPECT_EQ(rows[3].length, "00:00:02");  // 2.5 s, truncated
  EXPECT_EQ(rows[3].date, date);

  EXPECT_FALSE(List(vol.Path("gone")));
  EXPECT_FALSE(List(vol.Path("a.osn")));
}

// A listed row shows what was read from the file that was checked: an entry swapped
// for a link off the volume while the list reads it keeps its own length and date.
TEST_F(BrowserListTest, LengthAndDateComeFromTheCheckedFile) {
  VolumeFolder outside;
  outside.Write("long.mp3", Mp3Bytes(5000), QDate(2001, 1, 1));  // two minutes
  vol.Write("track.mp3", Mp3Bytes(50));                          // 1.2 s
  struct SwappingReader : Platform::TrackLengthReader {
    Platform::TrackLengthReader& real = Platform::trackLengths();
    QString path, target;
    std::optional<double> Seconds(int file, const QByteArray& name) override {
      QFile::remove(path);
      QFile::link(target, path);
      return real.Seconds(file, name);
    }
  } swapping;
  swapping.path = vol.Path("track.mp3");
  swapping.target = outside.Path("long.mp3");
  Platform::SetTrackLengthReader(&swapping);
  const auto entries = List();
  Platform::SetTrackLengthReader(nullptr);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().Length.toStdString(), "00:00:01");
  EXPECT_EQ(entries->front().Date, QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
  EXPECT_TRUE(QFileInfo(vol.Path("track.mp3")).isSymLink());
}

// An item swapped for a named pipe between being looked at and being opened is not
// opened: each item's kind is read from a descriptor that only names it, and only
// a regular file is then opened, through that descriptor.
TEST_F(BrowserListTest, NothingIsOpenedBeforeItsKindIsKnown) {
  vol.Write("t.mp3", Mp3Bytes(50));
  vol.MakeFolder(".pipes");
  const PipeOpenWatch pipe(NativePath(vol.Path("p.mp3")), NativePath(vol.Path(".pipes/p")));
  ASSERT_TRUE(pipe.made);
  const FlippingNames flipping(NativePath(vol.Path("t.mp3")), NativePath(vol.Path("p.mp3")));
  int listed = 0;
  for (int i = 0; i < 400 && pipe.opens == 0; ++i) {
    const auto entries = List();
    ASSERT_TRUE(entries);
    listed += static_cast<int>(entries->size());
  }
  EXPECT_GT(flipping.flips, 0);
  EXPECT_GT(listed, 0);
  EXPECT_EQ(pipe.opens, 0);
}
