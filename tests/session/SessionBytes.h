#pragma once

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <string>

// Builds a little-endian image from 16-bit words.
inline QByteArray Words(std::initializer_list<unsigned> words) {
  QByteArray out;
  for (unsigned w : words) {
    out.append(static_cast<char>(w & 0xFF));
    out.append(static_cast<char>((w >> 8) & 0xFF));
  }
  return out;
}

// The byte offsets where two images differ ("offset: a b"), and a length that
// differs: what `cmp -l` lists; empty when they are the same.
inline std::string Differences(const QByteArray& a, const QByteArray& b) {
  QStringList out;
  for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) out << QString("%1: %2 %3").arg(i).arg(quint8(a[i])).arg(quint8(b[i]));
  if (a.size() != b.size()) out << QString("length %1 %2").arg(a.size()).arg(b.size());
  return out.join(", ").toStdString();
}

// The two-segment version-1 session of the format description (40 bytes).
inline QByteArray ExampleV1() {
  return Words({2, 7, 75, 1, 0, 0,                                 //
                3000, 1000, 20000, 21000, 0x0080, 0xFF80, 0xCC99,  //
                4550, 500, 10000, 10500, 0x8000, 0x8080, 0x8080});
}

// The same segments in version 2 with CCM 3, GCS 5 (60 bytes).
inline QByteArray ExampleV2() {
  return Words({2, 7, 75, 2, 3, 5,                                                                  //
                3000, 1000, 20000, 21000, 0x0080, 0xFF80, 0xCC99, 0x0301, 0x0080, 0xFF40, 0x07FF,
                0x8000,  //
                4550, 500, 10000, 10500, 0x8000, 0x8080, 0x8080, 0x0502, 0x0180, 0x0000, 0x1080,
                0x0033});
}
