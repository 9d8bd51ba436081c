#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class osnSession;

// Typed access to the header words of a session's byte image. Keeps no copies:
// every read and write goes to the image. A word outside the image reads 0 and
// is never written.
class osnHeader {
 public:
  explicit osnHeader(osnSession& session) : Session(&session) {}

  // The header words by index: segment count, one more than the word where segment
  // 0 begins, session length in seconds, format version, colour control mode and
  // global colour set.
  enum Word : quint8 { SegCount, FirstSegWord, SessLength, FormatVersion, CCM, GCS };

  static const QStringList CCMNames;  // colour control modes, word CCM
  static const QStringList GCSNames;  // global colour sets, word GCS

  quint16 Value(quint8 i) const;
  void SetValue(quint8 i, quint16 v);
  QString ValAsString(quint8 i) const;
  void SetValAsString(quint8 i, const QString& text);

 private:
  osnSession* Session;
};
