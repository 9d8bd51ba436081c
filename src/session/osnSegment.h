#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class osnSession;

// Field indexes of a segment.
enum SegField : quint8 {
  SegTime = 0, Beat, PitchL, PitchR, PhaseL, PhaseS, DepthL, DepthS, Bright, SoundVolume,
  SWave, SModWave, LModWave, LModPW, SPW, SModPW, SegCS, Red, Green, Blue,
};
// The bit of field k (0-19) in a set of fields.
constexpr quint32 FieldBit(quint8 k) { return quint32{1} << k; }

// Typed access to one segment's 20 fields inside a session's byte image.
class osnSegment {
 public:
  osnSegment(osnSession& session, qint64 segNum) : SegNum(segNum), Session(&session) {}

  static const QStringList WFNames;  // waveforms, fields 10-12
  static const QStringList CSNames;  // colour sets, field 16

  // The byte fields shown as whole percent: phases, depths, brightness, volume,
  // pulse widths and colour levels.
  static constexpr quint32 PercentFields = FieldBit(PhaseL) | FieldBit(PhaseS) | FieldBit(DepthL) |
                                           FieldBit(DepthS) | FieldBit(Bright) | FieldBit(SoundVolume) |
                                           FieldBit(LModPW) | FieldBit(SPW) | FieldBit(SModPW) | FieldBit(Red) |
                                           FieldBit(Green) | FieldBit(Blue);
  static bool IsPercentField(quint8 k) { return k < 20 && (PercentFields & FieldBit(k)); }
  static bool IsWaveField(quint8 k) { return k >= 10 && k <= 12; }
  static bool IsHundredthsField(quint8 k) { return k < 4; }
  // Largest value field k accepts; -1 for indexes that are no field.
  static int64_t FieldLimit(quint8 k);

  // Value v of field k in its text form; empty for a list index without a name.
  static QString TextOf(quint8 k, quint16 v) { return SharedTextOf(k, v); }
  // The same text, shared with every equal one (ValueText's shared texts).
  static const QString& SharedTextOf(quint8 k, quint16 v);

  // A field outside the image reads 0; it starts the repair path when the
  // session's layout is known. A field the session's format does not have (10-19
  // of a version-1 segment) reads 0 and starts nothing.
  quint16 Value(quint8 k) const;
  // Field k (0-19) of the segment whose words begin at seg, for a reader that has
  // made sure the whole segment lies inside the image: what Value(k) reads.
  static quint16 ValueAt(const uchar* seg, quint8 k) {
    if (k < 4) return static_cast<quint16>(seg[2 * k] | (seg[2 * k + 1] << 8));
    const uchar* word = seg + ((k + 4) & ~1);
    return (k & 1) ? word[0] : word[1];  // low byte for odd fields, high byte for even
  }
  // Stores v in field k of such a segment as it stands, within no limit but the
  // field's width: a value carried over from another segment, named or not.
  static void PutAt(uchar* seg, quint8 k, quint16 v) {
    if (k < 4) {
      seg[2 * k] = static_cast<uchar>(v & 0xFF);
      seg[2 * k + 1] = static_cast<uchar>(v >> 8);
      return;
    }
    uchar* word = seg + ((k + 4) & ~1);
    word[(k & 1) ? 0 : 1] = static_cast<uchar>(v);
  }
  // Writes v when it lies within the field's limits and inside the image, into a
  // field the session's format has.
  void SetValue(quint8 k, int64_t v);
  // Empty for a field the session's format does not have, and for every field
  // of a session whose layout is not known.
  QString ValAsString(quint8 k) const { return SharedValAsString(k); }
  const QString& SharedValAsString(quint8 k) const;
  void SetValAsString(quint8 k, const QString& text);

  qint64 SegNum;

 private:
  // Byte offset of the word that holds field k, or nothing when it cannot lie in any image.
  std::optional<quint64> WordOffset(quint8 k) const;
  // Field k is not part of a segment of the session's known layout.
  bool LacksField(quint8 k) const;
  osnSession* Session;
};
