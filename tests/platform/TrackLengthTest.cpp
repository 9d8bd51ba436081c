#include "platform/AudioFiles.h"
#include "platform/TrackFixtures.h"
#include "platform/TrackLength.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using Platform::ParseAudioInfoOutput;

namespace {
// The length of the track at path, read as the browser reads it: from the open file.
std::optional<double> SecondsOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return Platform::trackLengths().Seconds(f.handle(), QFile::encodeName(path));
}
}  // namespace

TEST(AudioInfoOutput, NumberBetweenMarkerAndSec) {
  struct Case {
    const char* output;
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"song.mp3\n----\n236.538776 sec\n", 236.538776},
      {"----x236.538776 sec", 236.538776},
      {"header text\n---- 12 sec (format)\n", 12.0},
      {"----\n  7.5sec", 7.5},
      {"----\nabc sec", 0.0},             // no number: the conversion gives 0
      {"----\n42 seconds sec", 42.0},     // the first "sec" ends the text
      {"no marker here 236.5 sec", std::nullopt},
      {"----\n236.5", std::nullopt},      // no "sec"
      {"", std::nullopt},
      {"----", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::optional<double> got = ParseAudioInfoOutput(QString::fromUtf8(c.output));
    ASSERT_EQ(got.has_value(), c.seconds.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.seconds);
    }
  }
}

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
// bytes present nor for more frames than its bytes can hold, a data chunk never
// beyond the file's end, and the exact length.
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
