#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace Platform {

// Which mount an item was reached through: the file system's device number and the
// id of the mount, the one the kernel never hands out again where it gives that (else
// the one it may give to a later mount once this one is gone). A bind mount of the
// same file system is a mount of its own. Mount ids are compared only where both are
// known.
struct FileSystemId {
  quint64 Device = 0;
  std::optional<quint64> Mount;
  friend bool operator==(const FileSystemId& a, const FileSystemId& b) {
    return a.Device == b.Device && (!a.Mount || !b.Mount || *a.Mount == *b.Mount);
  }
};

// A device volume's own file system as it was found when the volume was listed: the
// folder it is mounted at (every link resolved), the mount there, what the file
// system itself carries (its UUID or serial: see FileSystemSerial; empty
// where it has none that can be read) and the number of its top folder.
struct VolumeFileSystem {
  QByteArray Root;
  FileSystemId Id;
  QByteArray Serial;
  quint64 RootInode = 0;
};

// Whether now, the file system found at a volume's folder, is the device's file system
// that was found as was: the same card (its serial, and its top folder at the volume's
// place, not one of its folders) wherever a serial can be read, mounted again or not,
// in any reader; else that very mount, known by the id the kernel never hands out
// again (a kernel without such ids may give a later mount the same one). Another card
// in the same reader, mounted at the same place, is not the device.
inline bool SameDevice(const VolumeFileSystem& was, const VolumeFileSystem& now) {
  if (was.RootInode != now.RootInode || was.Serial != now.Serial) return false;
  return !was.Serial.isEmpty() || was.Id == now.Id;
}

}  // namespace Platform
