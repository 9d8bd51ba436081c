#pragma once

// Stand-ins for what a failing file system does to a save, in place of the
// system's own calls (this test program's definitions of them come first), for
// the length of one save in this process:
// - Stall: a write takes no byte (a FUSE daemon may answer so); after a thousand
//   such writes, ENOSPC, so that a writer that loops on them ends.
// - Disconnect: every write and every removal fails as on a device pulled out
//   (ECONNABORTED, what a FUSE file system whose daemon went away answers).
// - FolderFlushFails: flushing a folder fails with EIO.
// - NoRenameat2: renameat2 fails with ENOSYS, as on a system without it.
// Only descriptors above 2 are touched, so the test's own output goes on.
enum class StandIn { None, Stall, Disconnect, FolderFlushFails, NoRenameat2 };

class ArmedStandIn {
 public:
  explicit ArmedStandIn(StandIn s);
  ~ArmedStandIn();
  ArmedStandIn(const ArmedStandIn&) = delete;
  ArmedStandIn& operator=(const ArmedStandIn&) = delete;
};

// How often the process mask was set while a stand-in (None included) was armed.
int UmaskCallsWhileArmed();
