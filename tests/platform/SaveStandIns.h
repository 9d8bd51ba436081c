#pragma once

#include <QByteArray>

#include <cerrno>

// Stand-ins for what a failing file system, or another process, does to a save, in
// place of the system's own calls (this test program's definitions of them come
// first), for the length of one save in this process:
// - Stall: a write takes no byte (a FUSE daemon may answer so); after a thousand
//   such writes, ENOSPC, so that a writer that loops on them ends.
// - Disconnect: every write and every removal fails as on a device pulled out, with
//   the error number given (ECONNABORTED is what a FUSE file system whose daemon went
//   away answers).
// - FolderFlushFails: flushing a folder fails with EIO.
// - FlushFindsDiskFull: flushing a file fails with ENOSPC, as on a file system that
//   finds room for what was written only when it sends it out (NFS, FUSE).
// - ChownIgnored: a change of owner does nothing and says it was done, as some file
//   systems answer.
// - FlagsRefused: a change of inode flags fails with the error number given (EPERM is
//   what ext4 answers to data journalling for a process without CAP_SYS_RESOURCE);
//   with 0, it does nothing and says it was done.
// - MoveFails: a move fails with the error number given, and changes nothing.
// - MoveCut: a move removes the name it goes to and then fails with the error number
//   given: a FUSE exFAT move, which is three writes on the card, failing after the
//   first.
// - MoveLost: a move removes both names and then fails with the error number given:
//   the same, failing after the second write.
// - MoveDone: a move is done and then fails with the error number given: the daemon
//   gone before it answered.
// - MoveGone: a move fails with the error number given, and from then on every flush,
//   removal and look that asks the file system itself (AT_STATX_FORCE_SYNC) does too,
//   while the system still answers other looks from its memory: a FUSE daemon that
//   went away during the move.
// - TemporaryLocked: another process opens each file the save makes and holds it
//   locked (flock) for five seconds.
// - PipeAtName: right after the save opens the item called name to examine it (O_PATH),
//   a named pipe takes that name, with a reader that tells whether it was opened for
//   writing.
// - PipeBeforeLook, SocketBeforeLook: right before the save opens the item called name
//   to examine it (O_PATH, not following a link), a named pipe (with a reader) or a
//   bound socket takes that name: swapped in after the save looked at the name.
// - SwapAtFollow: right before the save asks the system to follow the link called name
//   (an O_PATH open that follows links), that name and the name other trade places: the
//   name swapped between the save's reading of the link and the system's check of it.
// - AppendOnlyAfterLook: once the save has asked whether it may write the item called
//   name, that item is made append-only (root only).
// - AttributesUnlisted: a listing of extended attributes fails with the error number
//   given (E2BIG: more names than a listing holds).
// - NoRenameat2: renameat2 fails with ENOSYS, as on a system without it.
// Only descriptors above 2 are touched, so the test's own output goes on.
enum class StandIn {
  None, Stall, Disconnect, FolderFlushFails, FlushFindsDiskFull, ChownIgnored, FlagsRefused,
  MoveFails, MoveCut, MoveLost, MoveDone, MoveGone, TemporaryLocked, PipeAtName, PipeBeforeLook, SocketBeforeLook,
  SwapAtFollow, AppendOnlyAfterLook, AttributesUnlisted, NoRenameat2
};

class ArmedStandIn {
 public:
  explicit ArmedStandIn(StandIn s, int error = ECONNABORTED, const QByteArray& name = {}, const QByteArray& other = {});
  ~ArmedStandIn();
  ArmedStandIn(const ArmedStandIn&) = delete;
  ArmedStandIn& operator=(const ArmedStandIn&) = delete;
};

// How often the process mask was set while a stand-in (None included) was armed.
int UmaskCallsWhileArmed();
// Whether the save waited for a lock another process held (TemporaryLocked): the
// process had let go by the time this is asked.
bool WaitedForAnotherProcess();
// Whether the named pipe of PipeAtName or PipeBeforeLook was opened for writing.
bool PipeWasOpened();
