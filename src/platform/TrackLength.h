#pragma once

#include <QByteArray>
#include <optional>

namespace Platform {

// Reads the playing time of audio tracks (mp3, wav). Called from worker threads.
class TrackLengthReader {
 public:
  virtual ~TrackLengthReader() = default;
  // The length in seconds of the track open for reading as the descriptor file (read
  // from its start, left open), whose stored name tells mp3 from wav by its
  // extension; nothing when the file cannot be read as audio.
  virtual std::optional<double> Seconds(int file, const QByteArray& name) = 0;
};

// The installed reader: an audio library read in process, unless a test installs its own.
TrackLengthReader& trackLengths();
// Installs r (not owned); nullptr restores the real reader. Install before any
// worker reads and remove only after they are done.
void SetTrackLengthReader(TrackLengthReader* r);

}  // namespace Platform
