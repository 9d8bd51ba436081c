#pragma once

// The steps of NativeFiles that the save road (SaveTarget) shares with it; for the
// platform layer itself.

#include "platform/Descriptor.h"
#include "platform/NativeFiles.h"

#include <sys/types.h>

#include <utility>

namespace Platform {

// The path with every link resolved; nothing when it leads nowhere.
std::optional<QByteArray> RealPath(const QByteArray& path);
// Whether the resolved path lies in the resolved folder root, or is root itself.
bool Within(const QByteArray& path, const QByteArray& root);
// The part of the resolved path below the resolved folder root ("." for root
// itself); nothing when it does not lie there.
std::optional<QByteArray> RelativeTo(const QByteArray& path, const QByteArray& root);
// The folder part of path ("." when it has none) and its last component.
std::pair<QByteArray, QByteArray> FolderAndName(const QByteArray& path);
// path made absolute against the working folder.
QByteArray Absolute(const QByteArray& path);

// The name by which what descriptor fd has open is reached again (whatever fd was
// opened for).
QByteArray SelfPath(int fd);
// What the link name in the folder open as dir (AT_FDCWD: the working folder) holds;
// nothing, with errno set, when it cannot be read whole.
std::optional<QByteArray> ReadLinkAt(int dir, const QByteArray& name);
// The name the system gives what descriptor fd has open: a path with no link in
// it, or what the system says of an item that no longer has one (" (deleted)").
std::optional<QByteArray> PathOfDescriptor(int fd);
// The file system the item open as fd lies on (its device and the mount it was
// reached through).
std::optional<FileSystemId> MountOf(int fd);
// The file system whose top folder at root is open as fd, as a device volume's
// record holds it (see SameDevice); nothing when fd is no folder.
std::optional<VolumeFileSystem> FileSystemOf(int fd, const QByteArray& root);
// The device volume's top folder, opened only to name it, while the device's file
// system is still the one mounted there (see SameDevice); now (when given) gets that
// file system as found now. Not open otherwise.
Descriptor DeviceRoot(const VolumeFileSystem& volume, std::optional<VolumeFileSystem>* now = nullptr);
// Records in id the folder open as dir as the one its file was found in, and keeps
// it open where FileIdentity says: a folder of the computer's own (id.Volume is set
// first), whose file is saved again where the folder lies then; a device session's is
// reached again from its volume's top folder.
void NoteFolder(FileIdentity& id, int dir);

// The system takes a name only up to its first NUL byte: a name holding one would
// stand for another file's name. True (with the reason in error) for such a name.
bool HoldsNul(const QByteArray& path, QString* error);
// Why an item that is no regular file is not read or written as one.
QString NotAFile(mode_t mode);
// Why an item is refused that does not lie on the device volume it was found on.
QString OffVolume();
// Why an item is refused once its device volume has gone from its place.
QString DeviceGone();
// Why an item is refused that lies on another file system mounted inside a device
// volume that is still in its place.
QString MountedInside();

}  // namespace Platform
