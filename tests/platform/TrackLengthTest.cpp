#include "platform/AudioFiles.h"
#include "platform/TrackFixtures.h"
#include "platform/TrackLength.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The length of the track at path, read as the browser reads it: from the open file.
std::optional<double> SecondsOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return Platform::trackLengths().Seconds(f.handle(), QFile::encodeName(path));
}
}  // namespace

class TrackLengthTest : public ::testing::Test {
 protected:
  std::optional<double> Length(const QString& name, const QByteArray& bytes) {
    return SecondsOf(WriteBytes(dir.filePath(name), bytes));
  }
  QTemporaryDir dir;
};

TEST_F(TrackLengthTest, WavAndMp3LengthsFromTheAudioLibrary) {
  const std::optional<double> wav = Length("tone.wav", WavBytes(8000, 8000 * 5 / 2));
  ASSERT_TRUE(wav);
  EXPECT_NEAR(*wav, 2.5, 0.1);
  // 2500 frames of 24 ms: one minute.
  const std::optional<double> mp3 = Length("track.mp3", Mp3Bytes(2500));
  ASSERT_TRUE(mp3);
  EXPECT_NEAR(*mp3, 60.0, 0.1);
}

// Frames counted where no header counts them, a header never believed beyond the
// bytes present, for more frames than its bytes can hold (up to the bound, not one
// frame more), for fewer than they must hold, nor where more frames follow than it
// names (tracks joined); a data chunk never beyond the file's end, and the exact length.
TEST(TrackLength, RealTracksHaveTheirTrueLength) {
  for (const TrackFixture& t : kTrackFixtures) {
    SCOPED_TRACE(t.File);
    const std::optional<double> got = SecondsOf(TrackFixturePath(t.File));
    EXPECT_NEAR(got.value_or(0), t.Seconds, t.Within);
  }
}

TEST_F(TrackLengthTest, GarbageIsNoAudio) {
  EXPECT_FALSE(Length("text.mp3", "this is a text file, not a track\n"));
  EXPECT_FALSE(Length("text.wav", "RIFF but not really"));
  EXPECT_FALSE(Length("empty.mp3", QByteArray()));
  EXPECT_FALSE(Length("empty.wav", QByteArray()));
  EXPECT_FALSE(SecondsOf(dir.filePath("missing.wav")));
}
