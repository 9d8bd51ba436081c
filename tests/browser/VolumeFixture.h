#pragma once

#include "platform/AudioFiles.h"
#include "session/SessionBytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A temporary folder standing in for a device volume, with files made from bytes.
class VolumeFolder {
 public:
  QString Path(const QString& name = QString()) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }
  // Writes a file and gives it a known modification date.
  QString Write(const QString& name, const QByteArray& bytes, QDate date = QDate(2024, 3, 5)) {
    const QString path = WriteBytes(Path(name), bytes);
    QFile f(path);
    if (f.open(QIODevice::ReadWrite)) f.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime);
    return path;
  }
  QString MakeFolder(const QString& name) {
    QDir(dir.path()).mkpath(name);
    return Path(name);
  }
  // A session whose header word 2 (its length in seconds) is secs.
  static QByteArray Session(quint16 secs) {
    QByteArray bytes = ExampleV1();
    bytes[4] = static_cast<char>(secs & 0xFF);
    bytes[5] = static_cast<char>(secs >> 8);
    return bytes;
  }
  // The listing fixture: a session, an mp3, a wav, a folder, a text file, a file
  // without extension, and hidden files and folders.
  void FillListingFixture() {
    Write("a.osn", Session(754));
    MakeFolder("b");
    Write("c.mp3", Mp3Bytes(2500));
    Write("d.wav", WavBytes(8000, 8000 * 5 / 2));
    Write("notes.txt", "hello");
    Write("README", "no extension");
    Write(".hidden.mp3", Mp3Bytes(10));
    MakeFolder(".hiddendir");
  }

  QTemporaryDir dir;
};
