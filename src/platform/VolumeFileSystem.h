#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace Platform {

// Which file system an item lies on: the device number, and the id of the mount it
// was reached through where the system tells it (a bind mount of the same file
// system has a mount of its own). Mount ids are compared only where both are known.
struct FileSystemId {
  quint64 Device = 0;
  std::optional<quint64> Mount;
  friend bool operator==(const FileSystemId& a, const FileSystemId& b) {
    return a.Device == b.Device && (!a.Mount || !b.Mount || *a.Mount == *b.Mount);
  }
};

// A device volume's own file system as it was found when the volume was listed:
// the folder it is mounted at (every link resolved) and its identity. Whatever is
// mounted at that folder later (or lies there once the device is gone) is another
// file system unless its identity is the same.
struct VolumeFileSystem {
  QByteArray Root;
  FileSystemId Id;
};

}  // namespace Platform
