/*
 * Reads and writes one segment's fields as words of the session image, and turns them into and out
 * of the texts the table shows. WordOffset finds a field's word from the session's segment start.
 * Value and SetValue go through the session's bounds-checked word access. Fields 0-3 each fill a
 * word; fields 4-19 share words in pairs, the even field in the high byte and the odd field in the
 * low byte.
 */
#include "session/osnSegment.h"

#include "session/ValueText.h"
#include "session/osnSession.h"

const QStringList osnSegment::WFNames = {"Sine", "Square", "Triangle", "Saw Up", "Saw Down", "P. Noise"};

const QStringList osnSegment::CSNames = {
    "N/A",          "1. RGB - LR",  "2. RED - LR",  "3. R/G - LR",  "4. GRN - LR",  "5. G/B - LR",
    "6. BLU - LR",  "7. R/B - LR",  "8. R/G Both",  "9. R/B Both",  "10.G/B Both",  "11.Rnd S Rmp",
    "12.Rnd M Rmp", "13.Rnd F Rmp", "14.Rnd S Jmp", "15.Rnd M Jmp", "16.Rnd F Jmp",
};

int64_t osnSegment::FieldLimit(quint8 k) {
  // Hundredths fields take a full word; a list field's limit is its last name index, 5 for
  // waveforms and 16 for colour sets.
  if (k < 4) return 65535;
  if (IsPercentField(k)) return 255;
  if (IsWaveField(k)) return WFNames.size() - 1;
  if (k == SegCS) return CSNames.size() - 1;
  return -1;
}

std::optional<quint64> osnSegment::WordOffset(quint8 k) const {
  const std::optional<quint64> start = Session->SegmentStartWord(SegNum);
  if (!start) return std::nullopt;
  quint64 byteOffset = 0;
  if (__builtin_mul_overflow(*start, quint64{2}, &byteOffset)) return std::nullopt;
  // Fields 4 and 5 both give byte 8 and field 6 gives byte 10, so each pair follows the four whole
  // words.
  const quint64 within = k < 4 ? 2ull * k : ((k + 4ull) & ~1ull);
  if (__builtin_add_overflow(byteOffset, within, &byteOffset)) return std::nullopt;
  return byteOffset;
}

bool osnSegment::LacksField(quint8 k) const { return Session->LayoutKnown() && k >= Session->FieldsPerSeg(); }

quint16 osnSegment::Value(quint8 k) const {
  // A field the segment's format does not have lies in the next segment or
  // beyond the image: it reads 0 and is no reason for a repair.
  if (LacksField(k)) return 0;
  const std::optional<quint64> off = WordOffset(k);
  const std::optional<quint16> word = off ? Session->WordAt(*off) : std::nullopt;
  if (!word) {
    // Only a session whose segments can be laid out is repaired; one shown for
    // viewing only just reads 0.
    if (Session->LayoutKnown()) osnSession::FixAndReload();
    return 0;
  }
  if (k < 4) return *word;
  // A word of 0x1234 reads 0x34 for field 5 and 0x12 for field 4.
  return (k & 1) ? (*word & 0xFF) : (*word >> 8);
}

void osnSegment::SetValue(quint8 k, int64_t v) {
  const int64_t limit = FieldLimit(k);
  // A parsed value outside the field's range, such as negative hundredths, is dropped here and
  // leaves the word unchanged.
  if (limit < 0 || v < 0 || v > limit || LacksField(k)) return;
  const std::optional<quint64> off = WordOffset(k);
  if (!off) return;
  if (k < 4) {
    Session->SetWordAt(*off, static_cast<quint16>(v));
    return;
  }
  const std::optional<quint16> old = Session->WordAt(*off);
  if (!old) return;
  // The neighbouring field's byte is kept: old 0x1234 with v 0xAB gives 0x12AB for field 5 and
  // 0xAB34 for field 4.
  const quint16 word = (k & 1) ? static_cast<quint16>(v | (*old & 0xFF00))
                               : static_cast<quint16>((v << 8) | (*old & 0x00FF));
  Session->SetWordAt(*off, word);
}

const QString& osnSegment::SharedValAsString(quint8 k) const {
  if (k >= Session->FieldsPerSeg() || !Session->LayoutKnown()) return ValueText::SharedEmpty();
  return SharedTextOf(k, Value(k));
}

const QString& osnSegment::SharedTextOf(quint8 k, quint16 v) {
  if (k < 4) return ValueText::SharedHundredths(v);
  if (IsPercentField(k)) return ValueText::SharedPercent(v);
  const QStringList& names = (k == SegCS) ? CSNames : WFNames;
  return v < names.size() ? names[v] : ValueText::SharedEmpty();
}

void osnSegment::SetValAsString(quint8 k, const QString& text) {
  if (k > 19) return;
  if (k < 4) {
    SetValue(k, ValueText::ParseHundredths(text));
  } else if (IsPercentField(k)) {
    SetValue(k, ValueText::ParsePercent(text));
  } else {
    const int idx = ValueText::IndexOfName(k == SegCS ? CSNames : WFNames, text);
    // An unknown name stores index 0 rather than leaving the field as it was.
    SetValue(k, idx < 0 ? 0 : idx);
  }
}
