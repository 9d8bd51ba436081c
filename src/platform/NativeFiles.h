#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include "platform/Descriptor.h"
#include "platform/VolumeFileSystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// Files by the names the file system stores: bytes, which need not be valid UTF-8.
// Text cannot carry every such name back (bytes it cannot decode are replaced), so
// a path that has to find its item again stays bytes, and text is made of it only
// to show it.

// The name or path as text to show: undecodable bytes become U+FFFD (and a NUL
// byte, which no name can hold, U+2400).
QString DisplayText(const QByteArray& path);
// The last component of path as text to show.
QString DisplayName(const QByteArray& path);

// What the file system says of an item, links followed.
struct FileFacts {
  bool Folder = false;
  bool RegularFile = false;
  QDateTime Modified;
};
// Nothing when there is no item at path (or a link leads nowhere).
std::optional<FileFacts> FactsOf(const QByteArray& path);

// Opens file for reading the regular file at path; false with the reason in error.
// A name holding a NUL byte is refused: the system would take the name only up to
// that byte, another file's name. Nothing else is opened for reading: the item the
// name leads to is first opened only to name it, and a named pipe, a device or a
// socket is refused from what that descriptor says of it, so a read never waits for
// a writer or goes on without end; only the item checked so is then opened for
// reading (without waiting), through that descriptor, whatever its name leads to by
// then.
bool OpenForReading(QFile& file, const QByteArray& path, QString* error = nullptr);
// Opens file for reading from the descriptor fd, which it takes over (closed with
// file, or at once when refused), only when fd has a regular file open; false with
// the reason in error. A negative fd (an open that failed) is refused with error
// left as its opener set it.
bool ReadFromDescriptor(QFile& file, int fd, QString* error = nullptr);

// The file system mounted at the folder volume now; nothing when there is no folder.
std::optional<VolumeFileSystem> FileSystemAt(const QByteArray& volume);
// Whether the device's file system is still the one mounted at the volume's folder
// (see SameDevice): not unmounted, nor another card or file system mounted there.
bool StillMounted(const VolumeFileSystem& volume);

// Opens the item at path (a regular file or a folder) for reading, only when it
// lies on the volume's file system as it was found: its real path is on the volume,
// it is on that same file system (not on another one mounted inside it, nor on
// whatever lies at the volume's place once the device is gone), and no link has
// taken its place since it was resolved. Nothing is opened for reading before
// these checks: the item is first opened only to name it, and what that descriptor
// names is checked and then opened. Returns the descriptor (the caller closes it),
// or -1 with the reason in error.
int OpenOnVolume(const QByteArray& path, const VolumeFileSystem& volume, QString* error = nullptr);
// The path by which another program can open what fd (from OpenOnVolume) has open:
// the name the system gives that item, with no link in it, checked again to lead
// to that same item on the volume's file system. Nothing, with the reason in
// error, when it no longer does.
std::optional<QByteArray> CheckedPathOf(int fd, const VolumeFileSystem& volume, QString* error = nullptr);

// Which file a name stood for when the file was opened or written: the file itself
// (its file system and its number there, and the path the system gives it, with no
// link in it), the folder it was found in (its file system and number) and, for a
// file of a device volume, that volume's file system as it was found.
//
// A folder of the computer's own is also kept open (only to name it, shared by the
// copies of the identity), so that where it lies now can be told after it was moved
// or renamed: but only on the mount of this program's root or working folder, which
// the program holds busy anyway. An open folder keeps its volume from being unmounted
// (ejected), so none is kept on any other (a stick, a share), nor for a file of a
// device volume.
struct FileIdentity {
  bool Known = false;
  quint64 Device = 0;
  quint64 Inode = 0;
  QByteArray Where;  // the file's own path, no link in it
  bool FolderKnown = false;
  quint64 FolderDevice = 0;
  quint64 FolderInode = 0;
  // The folder's file system as found, the folder as its top (see SameDevice): what it
  // carries (its UUID), or where it carries nothing, the very mount. Another file system
  // made anew on the same device, which may number its folders and files alike, is not it.
  std::optional<VolumeFileSystem> FolderSystem;
  std::shared_ptr<const Descriptor> Folder;  // the folder, where it is kept open
  std::optional<VolumeFileSystem> Volume;    // none for the computer's own files
};
// The identity of the file open as descriptor fd, which came from the device volume
// given (none for the computer's own files).
FileIdentity IdentityOf(int fd, const std::optional<VolumeFileSystem>& volume = std::nullopt);

// Where the session's own file (opened from, or last saved as, path; identified by
// id) lies now, as the save dialog is to offer it: path while its folder is where it
// was found; where that folder lies now when it was moved or renamed and was kept
// open (see FileIdentity). Nothing, with the reason in why, when its folder cannot be
// found (moved where it cannot be told, or removed) or a path to it is longer than
// the system names (4,096 bytes), which the save dialog cannot show.
std::optional<QByteArray> WhereNow(const QByteArray& path, const FileIdentity& id, QString* why);

// How a save dialog, which speaks text, offers the file at path: the deepest folder
// on its way that text can name (every byte carried back), and the rest of the path
// from there as the name, which may go down folders named by bytes that are not
// text. Taking the offer unchanged gives back Folder + "/" + Name, which stands
// for path itself.
struct SaveOffer {
  QString Folder;
  QString Name;
  // Whether the dialog's answer is the offer taken unchanged.
  bool TakenAs(const QString& chosen) const;
};
SaveOffer OfferFor(const QByteArray& path);

// A path as one program argument: the path as text when text carries it back byte
// for byte, otherwise as a file URL, whose escapes keep every byte (read back by
// PathFromArgument, ProgramArguments.h).
QString PathArgument(const QByteArray& path);

// One item of a folder, open while ListFolder shows it.
struct FolderEntry {
  QByteArray Name;
  FileFacts Facts;  // of the opened item
  int File = -1;    // a regular file, open for reading from this descriptor; -1 for a folder
};
// Which items of a folder ListFolder opens: by stored name, and whether it is a folder.
using FolderFilter = std::function<bool(const QByteArray& name, bool folder)>;
// Shows each (in the folder's own order) every folder and regular file in folder that
// lies on the device volume's file system and that wanted takes, hidden ones
// included. Only the volume's own file system is listed: a folder on which another
// file system is mounted (a second volume, a bind mount) is left out, as are named
// pipes, sockets and devices, which are never opened. A link is followed only when
// its target lies on the volume, on its file system; a link that leads off it, or
// nowhere, is left out. Each item is first opened only to name it, without following
// a link, and checked on that descriptor, from which its facts come; only a regular
// file is then opened for reading (without waiting), through that descriptor, for
// its content. The descriptors are closed when each returns. each returns false to
// stop. False when folder cannot be read as a folder of the volume's own file system.
bool ListFolder(const QByteArray& folder, const VolumeFileSystem& volume, const FolderFilter& wanted,
                const std::function<bool(const FolderEntry&)>& each);

// folder + "/" + name.
QByteArray ChildPath(const QByteArray& folder, const QByteArray& name);

}  // namespace Platform
