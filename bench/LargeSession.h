#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A version-2 session image with the given number of ordinary segments.
inline QByteArray LargeV2Image(int segments) {
  QByteArray img(12 + 24 * segments, '\0');
  auto put = [&img](int at, quint16 w) {
    img[at] = char(w & 0xFF);
    img[at + 1] = char(w >> 8);
  };
  put(0, quint16(segments));
  put(2, 7);
  put(6, 2);
  for (int n = 0; n < segments; ++n) {
    const int base = 12 + 24 * n;
    put(base, quint16(100 + n % 900));
    put(base + 2, quint16(1000 + n % 3000));
    for (int b = 8; b < 24; ++b) img[base + b] = char((n + b) % 6);
  }
  return img;
}

// Writes such an image to path; false when it cannot be written.
inline bool WriteLargeSession(const QString& path, int segments) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(LargeV2Image(segments)) == 12 + 24 * segments;
}
