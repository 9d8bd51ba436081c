#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

// Audio files made in the test from bytes.

// A PCM WAV file: 16-bit mono at rate samples per second, holding samples samples.
inline QByteArray WavBytes(quint32 rate, quint32 samples) {
  auto u32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
  auto u16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
  const quint32 data = samples * 2;
  QByteArray w = "RIFF" + u32(36 + data) + "WAVE";
  w += "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
  w += "data" + u32(data) + QByteArray(static_cast<int>(data), '\0');
  return w;
}

// An MPEG-1 Layer III stream of frames frames, 128 kbit/s at 48 kHz, stereo, no
// CRC: each frame is 384 bytes (a 4-byte header, zeroed side information and
// data) and plays 1152 samples, 24 ms.
inline QByteArray Mp3Bytes(int frames) {
  QByteArray frame(384, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);  // sync, MPEG-1, Layer III, no CRC
  frame[2] = char(0x94);  // 128 kbit/s, 48 kHz, no padding
  frame[3] = char(0x00);  // stereo
  return frame.repeated(frames);
}

inline QString WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}
