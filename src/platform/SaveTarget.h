#pragma once

#include "platform/NativeFiles.h"
#include "platform/VolumeFileSystem.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace Platform {

// Which file a save writes. Every save of a session comes here (taking the name the
// save dialog offers, a name chosen there, the repair's save), and a session is
// written nowhere else.
//
// The offered name taken (Opened: the file the session was opened from or last
// saved to) writes only where that file was found:
// - a file of the computer's own: in the folder it was found in, while that still is
//   the folder (its file system and number, checked on the descriptor the file is
//   then written through), not in whatever folder or link has taken its place; a
//   link at the name (the session was opened through it) is followed only to that
//   very file;
// - a file of a device volume: reached from the volume's top folder, which must
//   still hold the volume's file system, without following a link or crossing a
//   mount on the way.
// At the name there must still be a regular file on the same file system (the file
// itself, or one another program wrote there anew), or nothing: a file deleted or
// renamed away since is written anew there, as a new name is.
//
// Any other name is reached as the system reaches it, a link of the computer followed
// only where the system lets this user follow it (not another user's link in a shared
// folder, where the system protects those), and only to where the system's own open of
// it leads (a name swapped meanwhile is refused), except on the file system of one of the
// device volumes, through whichever mount of it: there no link is followed or written
// over and no mount crossed, and a link met is refused, naming where it leads. A link
// that leads nowhere is refused too, naming where it leads, instead of making a file
// there.
struct SaveTarget {
  QByteArray Path;                        // the name saved under, as the user chose it
  const FileIdentity* Opened = nullptr;   // set when Path is the session's own file, as offered
  std::vector<VolumeFileSystem> Devices;  // the device volumes, each as it is mounted now
};

enum class SaveOutcome {
  Saved,
  Refused,     // nothing written: the name does not stand for the file meant (error says why)
  DeviceGone,  // nothing written: the session's device volume is no longer mounted
  Failed,      // the write failed (error says why, and whether the file may not be whole)
};

// Writes bytes as the whole file target stands for, replacing what is there at once.
// A name holding a NUL byte stands for no file (the system would take it only up to
// that byte, another file's name): it is refused.
// On Saved, written gets the identity of the file written, with its folder and the
// device volume it lies on (for a name of Devices, that volume's file system as
// mounted where the save reached it, from whose top folder its next save goes).
SaveOutcome SaveTo(const SaveTarget& target, const QByteArray& bytes, QString* error, FileIdentity* written);

}  // namespace Platform
