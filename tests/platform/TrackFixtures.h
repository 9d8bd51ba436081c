#pragma once

#include <QString>

// Real encoder output kept in tests/platform/tracks (made by make-tracks.sh), each
// with the length a player shows: the samples a decoder gives, over the rate. An mp3
// may be off by one frame (576 samples at 8 kHz); a wav's length is exact.
struct TrackFixture {
  const char* File;
  double Seconds;
  double Within;
  const char* Shown;  // what the browser's length column shows
};

inline constexpr double kOneFrame = 576 / 8000.0;

inline constexpr TrackFixture kTrackFixtures[] = {
    {"vbr-without-header.mp3", 13248 / 8000.0, kOneFrame, "00:00:01"},
    {"vbr-with-header.mp3", 1.5, kOneFrame, "00:00:01"},
    {"cbr-cut-in-half.mp3", 12143 / 8000.0, kOneFrame, "00:00:01"},
    // vbr-with-header.mp3 with a summary claiming 4,294,967,295 frames.
    {"forged-frame-count.mp3", 1.5, kOneFrame, "00:00:01"},
    {"float-extensible.wav", 1.75, 1e-9, "00:00:01"},
    {"data-chunk-oversize.wav", 1.5, 1e-9, "00:00:01"},
    {"streamed.wav", 1.5, 1e-9, "00:00:01"},
    {"just-under-a-minute.wav", 59.9995, 1e-9, "00:00:59"},
};

inline QString TrackFixturePath(const char* file) { return QStringLiteral(LUMA_TRACKS_DIR "/") + file; }
