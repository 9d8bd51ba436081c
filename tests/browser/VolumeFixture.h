#pragma once

#include "platform/AudioFiles.h"
#include "session/SessionBytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

// A path as the file system stores it, the form the browser takes.
inline QByteArray NativePath(const QString& path) { return QFile::encodeName(path); }

// A temporary folder standing in for a device volume, with files made from bytes.
class VolumeFolder {
 public:
  // Also removes what Qt cannot name (names that are not UTF-8).
  ~VolumeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(NativePath(dir.path()).toStdString(), ignored);
  }
  QString Path(const QString& name = QString()) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }
  // Writes a file and gives it a known modification date.
  QString Write(const QString& name, const QByteArray& bytes, QDate date = QDate(2024, 3, 5)) {
    const QString path = WriteBytes(Path(name), bytes);
    QFile f(path);
    if (f.open(QIODevice::ReadWrite)) f.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime);
    return path;
  }
  // Writes a file under a name given as the file system's bytes (Qt's file classes
  // take names as text, which cannot hold every name).
  QByteArray WriteNative(const QByteArray& name, const QByteArray& bytes) {
    const QByteArray path = NativePath(Path()) + '/' + name;
    if (std::FILE* f = std::fopen(path.constData(), "wb")) {
      std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
      std::fclose(f);
    }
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
