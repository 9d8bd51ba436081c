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

// Typed access to one segment's 20 fields inside a session's byte image.
class osnSegment {
 public:
  osnSegment(osnSession& session, qint64 segNum) : SegNum(segNum), Session(&session) {}

  static const QStringList WFNames;  // waveforms, fields 10-12
  static const QStringList CSNames;  // colour sets, field 16

  static bool IsPercentField(quint8 k) { return k < 20 && ((0xEE3F0u >> k) & 1u); }
  static bool IsWaveField(quint8 k) { return k >= 10 && k <= 12; }
  static bool IsHundredthsField(quint8 k) { return k < 4; }
  // Largest value field k accepts; -1 for indexes that are no field.
  static int64_t FieldLimit(quint8 k);

  // Value v of field k in its text form; empty for a list index without a name.
  static QString TextOf(quint8 k, quint16 v);

  // A field outside the image reads 0; it starts the repair path when the
  // session's layout is known.
  quint16 Value(quint8 k) const;
  // Writes v when it lies within the field's limits and inside the image.
  void SetValue(quint8 k, int64_t v);
  // Empty for a field the session's format does not have, and for every field
  // of a session whose layout is not known.
  QString ValAsString(quint8 k) const;
  void SetValAsString(quint8 k, const QString& text);

  qint64 SegNum;

 private:
  // Byte offset of the word that holds field k, or nothing when it cannot lie in any image.
  std::optional<quint64> WordOffset(quint8 k) const;
  osnSession* Session;
};
