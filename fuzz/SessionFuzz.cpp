// Builds a session from arbitrary bytes, reads every header word and fields in
// number and text form, writes the texts back, and checks that no write leaves the image.
// The session is built whatever segment count the header claims; only this
// harness's own walks are bounded (the first segments, and those around the end of
// the image), so that a claim of 65,535 segments beyond a few bytes of image costs
// a run no more than a short session does.
#include "session/osnSession.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr size_t kFirstSegments = 8;    // segments read from the start
constexpr size_t kAroundTheEnd = 2;     // segments read on each side of the image's end
constexpr size_t kSessTimeLimit = 512;  // largest count whose total time is summed

void ReadAndWriteBack(osnSegment& seg) {
  for (quint8 k = 0; k < 21; ++k) {
    (void)seg.Value(k);
    const QString text = seg.ValAsString(k);
    seg.SetValAsString(k, text);
    seg.SetValue(k, seg.Value(k));
  }
}

// Number of segments whose first word lies inside the image.
size_t SegmentsStarted(const osnSession& s) {
  const std::optional<quint64> start = s.SegsStart();
  const quint64 words = static_cast<quint64>(s.Raw.size()) / 2;
  if (!start || *start >= words) return 0;
  if (s.SegLength() == 0) return 0;  // every segment begins at the same word
  return static_cast<size_t>((words - *start + static_cast<quint64>(s.SegLength()) - 1) / static_cast<quint64>(s.SegLength()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  osnSession::SetRepairHandler([] {});
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  osnSession s(bytes);
  for (quint8 i = 0; i < 8; ++i) {
    (void)s.Header->Value(i);
    const QString text = s.Header->ValAsString(i);
    s.Header->SetValAsString(i, text);
  }
  if (s.Segments.size() <= kSessTimeLimit) (void)s.CalcSessTime();
  const size_t count = s.Segments.size();
  const size_t first = std::min(count, kFirstSegments);
  for (size_t n = 0; n < first; ++n) ReadAndWriteBack(s.Segments[n]);
  const size_t end = SegmentsStarted(s);
  const size_t from = std::max(first, end > kAroundTheEnd ? end - kAroundTheEnd : 0);
  for (size_t n = from; n < std::min(count, end + kAroundTheEnd); ++n) ReadAndWriteBack(s.Segments[n]);
  if (s.Raw.size() != bytes.size()) std::abort();
  return 0;
}
