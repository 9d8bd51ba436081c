#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

struct FileIdentity;

// Writes bytes as the whole content of the item called name in the folder open as dir
// (an O_PATH|O_DIRECTORY descriptor the caller has already checked is the right folder).
// Every save of a session ends here. What name holds is looked at without following a
// link there:
//
// - A regular file is written only when the user may write it (root may write any);
//   otherwise the save is refused: "it is not writable.". One whose flags let nothing
//   rewrite or replace it (append-only, immutable) is refused too, saying so, before
//   anything is made; no new file ever carries such a flag. It stays the user's file: a
//   new file takes its place (written beside it under a temporary name and moved over
//   it) only when that can be made the same file in everything the user sees: the same
//   owner and group, permission bits, inode flags (those chattr sets) and extended
//   attributes (ACLs among them), and no other name (link) of it. Otherwise (a second
//   link, an owner or group the process cannot give a file, a flag or an attribute it
//   cannot copy, a folder that lets no new file be made) the file itself is written, in
//   place, through the descriptor it was examined by. Set-user-id, set-group-id and
//   sticky bits are never kept once the save succeeded, nor file capabilities carried.
// - Nothing, or a link: a new file takes its place (a link is replaced, never written
//   through), with the permissions the process's mask (or the folder's default ACL)
//   gives a new file. A folder that lets no new file be made is named as the reason.
// - A folder, a device, a named pipe or a socket: refused with the open side's reason,
//   nothing written.
//
// True once the new content is on the medium: the file flushed and, after a move,
// the folder too. written (when given) gets the file written (its file system and
// number) and, as its Where, the folder's path and name; its folder and Volume are
// left for the caller to fill.
//
// On failure, false with the reason in error. A device that goes away during the save
// is named as the reason ("the device was disconnected during the save; ..."). Before
// the move the file at name is left as it was, and the temporary is removed where it
// still can be. A move that fails is checked: when name still holds what it held, the
// reason says the file was not changed; otherwise (a file system whose move is several
// writes, cut short) it says what was found, and the temporary, which may then be the
// only copy of the session, is left and named. No save removes a temporary it did not
// make.
//
// In place the old content is at risk only after everything else is ready: the part
// that lies beyond the old end is written first (a full disk fails there, and the old
// end and mode are restored), then the rest over the old content, then the file is cut
// to size and flushed. A write that fails between these steps (an input/output error,
// a device pulled out, a file system that must copy what it overwrites and is full)
// leaves it part old, part new, and says so.
bool ReplaceIn(int dir, const QByteArray& name, const QByteArray& bytes, QString* error, FileIdentity* written);

}  // namespace Platform
