#include "platform/TrackLength.h"

#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace Platform {
namespace {

// An mp3 decoder on an open file, read from its start; closed with the object (the
// file stays open).
class Mp3File {
 public:
  Mp3File(int file, long flags) {
    static const bool ready = mpg123_init() == MPG123_OK;  // needed once by older versions of the library
    int error = MPG123_OK;
    h_ = ready && ::lseek(file, 0, SEEK_SET) == 0 ? mpg123_new(nullptr, &error) : nullptr;
    if (!h_) return;
    mpg123_param(h_, MPG123_ADD_FLAGS, flags | MPG123_QUIET, 0);
    if (mpg123_open_fd(h_, file) != MPG123_OK) {
      mpg123_delete(h_);
      h_ = nullptr;
    }
  }
  ~Mp3File() {
    if (!h_) return;
    mpg123_close(h_);
    mpg123_delete(h_);
  }
  Mp3File(const Mp3File&) = delete;
  Mp3File& operator=(const Mp3File&) = delete;
  mpg123_handle* get() const { return h_; }

 private:
  mpg123_handle* h_ = nullptr;
};

quint32 BigEndian32(const unsigned char* p) {
  return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The encoder's summary at the head of an mp3 ("Xing" for VBR, "Info" for CBR): it
// takes the place of the first frame's audio and gives the stream's frames and
// bytes as they were when the file was written.
struct Summary {
  qint64 Offset = -1;  // where the summary frame starts in the file
  std::optional<quint32> Frames;
  std::optional<quint32> Bytes;
  qint64 SmallestFrame = 0;  // the bytes of the stream's smallest frame: its lowest bit rate, no padding
  qint64 LargestFrame = 0;   // and of its largest: its highest bit rate, padded
};

// The bytes of a Layer III frame of the stream whose first frame header is header, at
// the lowest bit rate of its MPEG version without padding (32 kbit/s for MPEG-1,
// 8 kbit/s for MPEG-2 and 2.5), or at the highest with padding (320 and 160 kbit/s).
qint64 FrameBytes(unsigned long header, bool largest) {
  constexpr int kRates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const unsigned version = (header >> 19) & 3;  // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
  const unsigned rateIndex = (header >> 10) & 3;
  if (version == 1 || rateIndex == 3) return 0;
  const qint64 rate = kRates[version == 0 ? 0 : version - 1][rateIndex];
  if (version == 3) return largest ? 144 * 320000 / rate + 1 : 144 * 32000 / rate;
  return largest ? 72 * 160000 / rate + 1 : 72 * 8000 / rate;
}

// The summary of the file's first frame; none when the first frame is audio.
std::optional<Summary> ReadSummary(int file) {
  const Mp3File probe(file, MPG123_IGNORE_INFOFRAME);  // the summary comes as a frame like any other
  if (!probe.get()) return std::nullopt;
  const int next = mpg123_framebyframe_next(probe.get());
  unsigned long header = 0;
  unsigned char* body = nullptr;
  size_t size = 0;
  if ((next != MPG123_OK && next != MPG123_NEW_FORMAT) ||
      mpg123_framedata(probe.get(), &header, &body, &size) != MPG123_OK || !body)
    return std::nullopt;
  const bool layer3 = ((header >> 17) & 3) == 1;
  const bool mpeg1 = ((header >> 19) & 3) == 3;
  const bool mono = ((header >> 6) & 3) == 3;
  const bool crc = ((header >> 16) & 1) == 0;
  // The summary follows the side information, whose size depends on version and channels.
  size_t at = (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17)) + (crc ? 2 : 0);
  if (!layer3 || at + 8 > size) return std::nullopt;
  const QByteArrayView id(body + at, 4);
  if (id != "Xing" && id != "Info") return std::nullopt;
  Summary s;
  s.Offset = mpg123_framepos(probe.get());
  s.SmallestFrame = FrameBytes(header, false);
  s.LargestFrame = FrameBytes(header, true);
  const quint32 fields = BigEndian32(body + at + 4);
  at += 8;
  if ((fields & 1) && at + 4 <= size) s.Frames = BigEndian32(body + at);
  if (fields & 1) at += 4;
  if ((fields & 2) && at + 4 <= size) s.Bytes = BigEndian32(body + at);
  return s;
}

// Whether the summary can be believed of the file of size bytes: the stream it
// names is all there and no more of it follows, and its frame count fits its bytes.
bool Believable(const Summary& s, qint64 size) {
  if (!s.Frames || !s.Bytes || s.Offset < 0 || s.SmallestFrame <= 0) return false;
  const qint64 frames = *s.Frames, bytes = *s.Bytes, following = size - s.Offset;
  // The bytes it names are in the file, and clearly no more frame bytes follow:
  // beyond them at most a tag at the end (128 bytes) and one frame, which some
  // encoders leave out of the count. More follow where tracks were joined.
  if (bytes > following || following - bytes > s.LargestFrame + 128) return false;
  // So many frames fit in its bytes, even the smallest ones; and its frames can
  // fill its bytes, even the largest ones (with the summary's own frame).
  return frames * s.SmallestFrame <= bytes && bytes <= (frames + 1) * s.LargestFrame;
}

// The mp3's length: the frames its summary counts, when the summary can be
// believed; otherwise every frame counted.
std::optional<double> Mp3Seconds(int file) {
  const std::optional<Summary> summary = ReadSummary(file);
  const Mp3File mp3(file, 0);
  long rate = 0;
  int channels = 0, encoding = 0;
  if (!mp3.get() || mpg123_getformat(mp3.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
    return std::nullopt;
  struct stat st {};
  const qint64 size = ::fstat(file, &st) == 0 ? qint64(st.st_size) : 0;
  // The library takes the frame count from the summary as it stands; trust it only
  // when the summary can be believed and the library has read that count.
  const bool whole = summary && Believable(*summary, size) && mpg123_framelength(mp3.get()) == qint64(*summary->Frames);
  if (!whole && mpg123_scan(mp3.get()) != MPG123_OK) return std::nullopt;
  qint64 samples = mpg123_length(mp3.get());
  if (samples < 0) return std::nullopt;
  // Fewer frames than the summary counts: the stream was cut short (or the count is
  // false), and the library drops the summary's encoder delay with its count. The
  // delay is still silence the encoder put in front, not audio.
  if (!whole && summary && summary->Frames && mpg123_framelength(mp3.get()) < qint64(*summary->Frames)) {
    long encoderDelay = -1, decoderDelay = -1;
    double unused = 0;
    if (mpg123_getstate(mp3.get(), MPG123_ENC_DELAY, &encoderDelay, &unused) == MPG123_OK && encoderDelay > 0) {
      mpg123_getstate(mp3.get(), MPG123_DEC_DELAY, &decoderDelay, &unused);
      samples = std::max<qint64>(0, samples - encoderDelay - std::max(0L, decoderDelay));
    }
  }
  return double(samples) / double(rate);
}

// A wav's length from its header, its data chunk never taken beyond the file's end.
std::optional<double> WavSeconds(int file) {
  SF_INFO info{};
  SNDFILE* wav = ::lseek(file, 0, SEEK_SET) == 0 ? sf_open_fd(file, SFM_READ, &info, SF_FALSE) : nullptr;
  if (!wav) return std::nullopt;
  sf_close(wav);
  if (info.samplerate <= 0 || info.frames < 0) return std::nullopt;
  return double(info.frames) / double(info.samplerate);
}

class AudioLibraryReader final : public TrackLengthReader {
 public:
  std::optional<double> Seconds(int file, const QByteArray& name) override {
    if (file < 0) return std::nullopt;
    return name.toLower().endsWith(".mp3") ? Mp3Seconds(file) : WavSeconds(file);
  }
};
TrackLengthReader*& installed() {
  static TrackLengthReader* r = nullptr;
  return r;
}
}  // namespace

TrackLengthReader& trackLengths() {
  static AudioLibraryReader real;
  return installed() ? *installed() : real;
}

void SetTrackLengthReader(TrackLengthReader* r) { installed() = r; }

}  // namespace Platform
