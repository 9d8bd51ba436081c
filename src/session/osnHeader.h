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

  static const QStringList CCMNames;  // colour control modes, header word 4
  static const QStringList GCSNames;  // global colour sets, header word 5

  quint16 Value(quint8 i) const;
  void SetValue(quint8 i, quint16 v);
  QString ValAsString(quint8 i) const;
  void SetValAsString(quint8 i, const QString& text);

 private:
  osnSession* Session;
};
