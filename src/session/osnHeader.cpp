#include "session/osnHeader.h"

#include "session/Currency.h"
#include "session/ValueText.h"
#include "session/osnSession.h"

const QStringList osnHeader::CCMNames = {
    "Set on Oriven During Playback",
    "Global ColorSet (Inital)",
    "ColorSet per Segment",
    "RGB values per Segment",
};

const QStringList osnHeader::GCSNames = {
    "N/A",          "1. RGB - LR",  "2. RED - LR",  "3. R/G - LR",  "4. GRN - LR",  "5. G/B - LR",
    "6. BLU - LR",  "7. R/B - LR",  "8. R/G Both",  "9. R/B Both",  "10.G/B Both",  "11.Rnd S Rmp",
    "12.Rnd M Rmp", "13.Rnd F Rmp", "14.Rnd S Jmp", "15.Rnd M Jmp", "16.Rnd F Jmp",
};

quint16 osnHeader::Value(quint8 i) const { return Session->WordAt(2ull * i).value_or(0); }

void osnHeader::SetValue(quint8 i, quint16 v) { Session->SetWordAt(2ull * i, v); }

QString osnHeader::ValAsString(quint8 i) const {
  if (i > GCS) return QString();
  const quint16 w = Value(i);
  if (i == CCM) return w < CCMNames.size() ? CCMNames[w] : QString();
  if (i == GCS) return w < GCSNames.size() ? GCSNames[w] : QString();
  return QString::number(w);
}

void osnHeader::SetValAsString(quint8 i, const QString& text) {
  int64_t v = -1;
  if (i == SessLength) {
    // Session length: whole seconds, full stop as decimal point, truncated.
    v = Currency::ParseLeading(text, u'.').Truncated();
  } else if (i == CCM) {
    v = ValueText::IndexOfName(CCMNames, text);
  } else if (i == GCS) {
    v = ValueText::IndexOfName(GCSNames, text);
  }
  // Only values 0..99 are written; anything else (including numbers outside the
  // word's range, which are never wrapped) leaves the word unchanged.
  if (v >= 0 && v <= 99) SetValue(i, static_cast<quint16>(v));
}
