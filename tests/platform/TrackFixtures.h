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
    // Its summary claiming 43 frames, one more than its 3,024 bytes can hold: counted.
    {"frame-count-above-bound.mp3", 1.5, kOneFrame, "00:00:01"},
    // Claiming 42, as many as they can hold: believed. 42 frames of 576 samples less
    // the encoder's delay and padding (1,248 samples, as in the real summary).
    {"frame-count-at-bound.mp3", (42 * 576 - 1248) / 8000.0, kOneFrame, "00:00:02"},
    // Claiming 1 frame, far fewer than its bytes hold: counted.
    {"frame-count-one.mp3", 1.5, kOneFrame, "00:00:01"},
    // Tracks joined with cat, their first summary naming only the first track.
    {"joined-two-tracks.mp3", 1.5 + 13248 / 8000.0, kOneFrame, "00:00:03"},
    // The later two's summary frames, delay and padding play as silence.
    {"joined-three-tracks.mp3", 3 * 1.5 + 2 * (576 + 1248) / 8000.0, kOneFrame, "00:00:04"},
    {"float-extensible.wav", 1.75, 1e-9, "00:00:01"},
    {"data-chunk-oversize.wav", 1.5, 1e-9, "00:00:01"},
    {"streamed.wav", 1.5, 1e-9, "00:00:01"},
    {"just-under-a-minute.wav", 59.9995, 1e-9, "00:00:59"},
};

inline QString TrackFixturePath(const char* file) { return QStringLiteral(LUMA_TRACKS_DIR "/") + file; }
