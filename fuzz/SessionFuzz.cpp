// Builds a session from arbitrary bytes, reads every header word and every field in
// number and text form, writes the texts back, and checks that no write leaves the image.
#include "session/osnSession.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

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
  (void)s.CalcSessTime();
  const size_t limit = s.Segments.size() < 64 ? s.Segments.size() : 64;
  for (size_t n = 0; n < limit; ++n) {
    osnSegment& seg = s.Segments[n];
    for (quint8 k = 0; k < 21; ++k) {
      (void)seg.Value(k);
      const QString text = seg.ValAsString(k);
      seg.SetValAsString(k, text);
      seg.SetValue(k, seg.Value(k));
    }
  }
  if (s.Raw.size() != bytes.size()) std::abort();
  return 0;
}
