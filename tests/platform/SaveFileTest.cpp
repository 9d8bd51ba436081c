// What a save leaves where it writes: by both roads that write an existing name
// (taking the offered name, which writes over the opened file, and Save As), as root
// and as an ordinary user, the saved file stays the user's file (owner, group,
// permissions, links, inode flags, extended attributes), a file the user may not
// write is refused, an item that is no file is never replaced, a folder that lets no
// new file be made is no obstacle to writing a file the user may write, a failed
// save leaves the old file whole and nothing beside it (or, where a device went
// away, tells what it left), and no save removes what it did not make. Each row
// checks the target, every other item of the fixture, and the reason the user is told.
#include "platform/FileReplace.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/SaveTarget.h"
#include "platform/SaveFixture.h"
#include "platform/SaveStandIns.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
enum class Road { Offer, SaveAs };
enum Roads { kOffer = 1, kSaveAs = 2, kBoth = 3 };
enum class Who { Root, User };
enum class Inode { Any, Same, New };

const QByteArray kOld = QByteArray("old session ") + QByteArray(20, 'o');
const QByteArray kNew = QByteArray("new session ") + QByteArray(40, 'n');

// A name of the form a save gives its temporary file.
const QByteArray kLeftover = ".lumacraft-save-0123456789";

const QString kNotWritable = "it is not writable.";
const QString kGone = "the device was disconnected during the save; the file on it was not changed.";
const QString kFull = "No space left on device";
const QString kAppendOnly = "it is marked append-only, which lets nothing but additions at its end be written to it.";
const QString kImmutable = "it is marked immutable, which lets nothing change it.";

// One case: a fixture, a save of work/<target> by one road or both, as root or as the
// user, and what it must leave and say. The cases of a save are rows of this table.
struct Row {
  const char* what = "";
  Who as = Who::User;
  int roads = kBoth;
  // Makes the fixture; the save writes work/<target>.
  std::function<void(SaveFixture&, const People&)> setup{};
  QByteArray target = "a.osn";
  QByteArray bytes = kNew;
  StandIn standIn = StandIn::None;
  int error = ECONNABORTED;  // the error number of a stand-in that fails with one
  mode_t mask = 022;
  // What is expected. Left out: as the target was before the save (a new file: 0644
  // of the user, one link, no attributes).
  bool saved = true;
  QString reason{};                  // the reason given when not saved; %1: the leftover's name
  bool written = false;              // the new bytes are there though the save failed
  std::optional<mode_t> mode{};
  std::optional<uid_t> uid{};
  std::optional<gid_t> gid{};
  std::optional<std::map<std::string, QByteArray>> attributes{};
  Inode inode = Inode::Any;
  std::vector<QByteArray> links{};   // the target's other names: the same file after the save
  std::vector<QByteArray> removed{}; // items of the fixture the save removes (the target among them)
  // A hidden file the save leaves beside the target, holding these bytes, which no
  // later save removes.
  std::optional<QByteArray> leftover{};
  bool needsRoot = false;            // the fixture needs other owners than the test's own user
};

// A file capability (CAP_NET_RAW permitted and effective), as the system keeps it.
QByteArray FileCapability() {
  const quint32 words[] = {0x02000001u, 1u << 13, 0, 0, 0};
  return QByteArray(reinterpret_cast<const char*>(words), sizeof words);
}

// The work folder of the user, 0755, and in it the target a.osn of the user, 0644.
void UsersFile(SaveFixture& f, const People& p) {
  f.Folder("work", 0755, p.User, p.UserGroup);
  f.File("work/a.osn", kOld, 0644, p.User, p.UserGroup);
}

using Setup = std::function<void(SaveFixture&, const People&)>;
// The user's file (UsersFile) given mode, and with a second link work/b.osn where linked.
Setup UsersFileAs(mode_t mode, bool linked = false) {
  return [mode, linked](SaveFixture& f, const People& p) {
    UsersFile(f, p);
    ::chmod(f.Path("work/a.osn").constData(), mode);
    if (linked) f.HardLink("work/a.osn", "work/b.osn");
  };
}

std::vector<Row> Rows() {
  std::vector<Row> rows = {
      // As root, saving a user's file.
      {.what = "a user's file, saved by root", .as = Who::Root, .roads = kBoth, .setup = UsersFile, .inode = Inode::New},
      {.what = "a user's set-user-id 4755 file, saved by root", .as = Who::Root, .roads = kBoth, .setup = UsersFileAs(04755),
       .mode = 0755},
      {.what = "a user's 0444 file, saved by root", .as = Who::Root, .roads = kBoth, .setup = UsersFileAs(0444)},
      {.what = "a user's file with a second link, saved by root", .as = Who::Root, .roads = kBoth, .setup = UsersFileAs(0644, true),
       .inode = Inode::Same, .links = {"work/b.osn"}},
      {.what = "a user's set-user-id 4755 file with a second link, saved by root", .as = Who::Root, .roads = kBoth, .setup = UsersFileAs(04755, true),
       .mode = 0755, .inode = Inode::Same, .links = {"work/b.osn"}},
      {.what = "a user's file with a file capability, saved by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Attr("work/a.osn", "security.capability", FileCapability());
         f.Attr("work/a.osn", "user.comment", "kept");
       },
       .attributes = std::map<std::string, QByteArray>{{"user.comment", "kept"}}},
      {.what = "a full disk", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, p.User, p.UserGroup);
         f.Tmpfs("work", 64 * 1024);
         f.File("work/a.osn", kOld, 0644, p.User, p.UserGroup);
       },
       .bytes = QByteArray(256 * 1024, 'x'), .saved = false, .reason = "No space left on device"},

      // As the user.
      {.what = "a full disk, the file written in place", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, 0, 0);
         f.Tmpfs("work", 64 * 1024);
         f.File("work/a.osn", kOld, 0644, p.User, p.UserGroup);
       },
       .bytes = QByteArray(256 * 1024, 'x'), .saved = false, .reason = "No space left on device", .needsRoot = true},
      {.what = "a folder the user may change but not list", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         ::chmod(f.Path("work").constData(), 0300);
       },
       .inode = Inode::New, .needsRoot = true},  // root, to see what is in it
      {.what = "the user's own file", .as = Who::User, .roads = kBoth, .setup = UsersFile, .inode = Inode::New},
      {.what = "the user's own set-id 6755 file", .as = Who::User, .roads = kBoth, .setup = UsersFileAs(06755),
       .mode = 0755},
      {.what = "a file with a second link", .as = Who::User, .roads = kBoth, .setup = UsersFileAs(0644, true),
       .inode = Inode::Same, .links = {"work/b.osn"}},
      {.what = "a file with user extended attributes", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Attr("work/a.osn", "user.comment", "morning session");
         f.Attr("work/a.osn", "user.xdg.tags", "calm,blue");
       }},
      {.what = "a file whose extended attributes cannot be listed, written in place", .as = Who::User, .roads = kBoth,
       .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Attr("work/a.osn", "user.comment", "morning session");
       },
       .standIn = StandIn::AttributesUnlisted, .error = E2BIG, .inode = Inode::Same},
      {.what = "a file with an ACL that lets another user write it", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Attr("work/a.osn", "system.posix_acl_access",
                Acl({{kUserObj, 6}, {kAclUser, 6, p.Other}, {kGroupObj, 4}, {kMask, 6}, {kAclOther, 4}}));
       },
       .needsRoot = true},
      {.what = "a file without an ACL in a folder whose default ACL came later", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Attr("work", "system.posix_acl_default",
                Acl({{kUserObj, 6}, {kAclUser, 6, p.Other}, {kGroupObj, 4}, {kMask, 6}, {kAclOther, 4}}));
       },
       .needsRoot = true},
      {.what = "the user's own 0444 file", .as = Who::User, .roads = kBoth, .setup = UsersFileAs(0444),
       .saved = false, .reason = kNotWritable},
      {.what = "root's 0644 file in the user's folder", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, p.User, p.UserGroup);
         f.File("work/a.osn", kOld, 0644, 0, 0);
       },
       .saved = false, .reason = kNotWritable, .needsRoot = true},
      {.what = "the user's file in root's folder", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, 0, 0);
         f.File("work/a.osn", kOld, 0644, p.User, p.UserGroup);
       },
       .inode = Inode::Same, .needsRoot = true},
      {.what = "another user's group-writable file in a sticky shared folder", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 01777, 0, 0);
         f.File("work/a.osn", kOld, 0664, p.Other, p.Shared);
       },
       .needsRoot = true},
      {.what = "another member's file in the group's shared folder", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 02775, 0, p.Shared);
         f.File("work/a.osn", kOld, 0664, p.Other, p.Shared);
       },
       .needsRoot = true},
      {.what = "a new name in root's folder", .as = Who::User, .roads = kSaveAs, .setup =
       [](SaveFixture& f, const People&) { f.Folder("work", 0755, 0, 0); },
       .saved = false, .reason = "the folder " + Platform::Quoted("work") + " does not let a new file be made in it.",
       .needsRoot = true},
      {.what = "a new name that is no text, mask 027", .as = Who::User, .roads = kSaveAs, .setup =
       [](SaveFixture& f, const People& p) { f.Folder("work", 0755, p.User, p.UserGroup); }, .target = "s\xff.osn",
       .mask = 027,
       .mode = 0640},
      {.what = "a new name that is no text in a folder whose default ACL lets the group write", .as = Who::User, .roads = kSaveAs, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0775, p.User, p.UserGroup);
         f.Attr("work", "system.posix_acl_default", Acl({{kUserObj, 6}, {kGroupObj, 6}, {kAclOther, 0}}));
       },
       .target = "s\xff.osn", .mask = 077, .mode = 0660},
      {.what = "a name of 250 bytes", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, p.User, p.UserGroup);
         f.File("work/" + QByteArray(246, 'n') + ".osn", kOld, 0644, p.User, p.UserGroup);
       },
       .target = QByteArray(246, 'n') + ".osn"},
      {.what = "a new name of 255 bytes, one of them no text", .as = Who::User, .roads = kSaveAs, .setup =
       [](SaveFixture& f, const People& p) { f.Folder("work", 0755, p.User, p.UserGroup); },
       .target = "\xff" + QByteArray(250, 'n') + ".osn"},
      {.what = "a write that takes no byte", .as = Who::User, .roads = kBoth, .setup = UsersFile, .standIn = StandIn::Stall, .saved = false,
       .reason = "the file system took none of the bytes written."},
      {.what = "the folder's flush failing after the rename", .as = Who::User, .roads = kBoth, .setup = UsersFile,
       .standIn = StandIn::FolderFlushFails, .saved = false, .reason = "Input/output error; the file may not be whole.",
       .written = true},
      {.what = "leftovers of earlier saves and things that look like them, all left alone", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         const auto file = [&](const QByteArray& name) { f.File("work/" + name, "left", 0600, p.User, p.UserGroup); };
         file(kLeftover);
         file(".lumacraft-save-abcdefghij");
         for (const char* name : {".lumacraft-save-012345678", ".lumacraft-save-0123456789a",
                                        ".lumacraft-save-ABCDEFGHIJ", "lumacraft-save-0123456789",
                                        ".lumacraft-save-0123456789.osn", ".lumacraft-save-012345678-", ".0123456789"})
           file(name);
         f.Folder("work/.lumacraft-save-folder0000", 0755, p.User, p.UserGroup);
         f.Folder("work/sub", 0755, p.User, p.UserGroup);
         f.File("work/sub/" + kLeftover, "left", 0600, p.User, p.UserGroup);
         f.File("kept.osn", "kept", 0644, p.User, p.UserGroup);
         f.Link("../kept.osn", "work/.lumacraft-save-link000000");
         f.HardLink("kept.osn", "work/.lumacraft-save-hardlink00");
         f.Fifo("work/.lumacraft-save-pipe000000");
       }},
      {.what = "leftovers of other users' saves in a sticky shared folder, saved by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 01777, 0, 0);
         f.File("work/a.osn", kOld, 0644, p.User, p.UserGroup);
         f.File("work/" + kLeftover, "another user's", 0600, p.Other, p.OtherGroup);
         f.File("work/.lumacraft-save-abcdefghij", "the user's", 0600, p.User, p.UserGroup);
       },
       .inode = Inode::New},
      {.what = "another member's leftover in the group's shared folder", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 02775, 0, p.Shared);
         f.File("work/a.osn", kOld, 0664, p.User, p.Shared);
         f.File("work/" + kLeftover, "another member's", 0660, p.Other, p.Shared);
       },
       .needsRoot = true},

      // A move that failed: what is found is told, and the temporary, which may hold the
      // only copy of the session, is left.
      {.what = "the device pulled out at the move, the old file still there", .as = Who::User, .roads = kBoth, .setup = UsersFile,
       .standIn = StandIn::MoveFails, .error = ENOTCONN, .saved = false, .reason = kGone},
      {.what = "a move of several writes (as FUSE exFAT's) failing after the old file went", .as = Who::User, .roads = kBoth,
       .setup = UsersFile, .standIn = StandIn::MoveCut, .error = EIO, .saved = false, .reason =
       "Input/output error; the file is no longer there; its new content may be in the hidden file '%1' in its folder.",
       .removed = {"work/a.osn"}, .leftover = kNew},
      {.what = "a move of several writes failing after both names went", .as = Who::User, .roads = kBoth, .setup = UsersFile,
       .standIn = StandIn::MoveLost, .error = EIO, .saved = false, .reason = "Input/output error; the file is no longer there.",
       .removed = {"work/a.osn"}},
      {.what = "the device gone right after the move", .as = Who::User, .roads = kBoth, .setup = UsersFile,
       .standIn = StandIn::MoveDone, .error = ENOTCONN, .saved = false, .reason =
       "the device was disconnected during the save; the file on it may not be whole.", .written = true},
      {.what = "the device gone during the move", .as = Who::User, .roads = kBoth, .setup = UsersFile,
       .standIn = StandIn::MoveGone, .error = ENOTCONN, .saved = false, .reason =
       "the device was disconnected during the save; whether the file is still there as it was could not be checked; "
       "its new content may be in the hidden file '%1' in its folder.",
       .leftover = kNew},

      // Items that are no file are refused as opening them is, directly or through a link.
      {.what = "a named pipe at the name", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, p.User, p.UserGroup);
         f.Fifo("work/a.osn");
       },
       .saved = false, .reason = "it is a named pipe, not a file."},
      {.what = "a socket at the name", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, p.User, p.UserGroup);
         f.Socket("work/a.osn");
       },
       .saved = false, .reason = "it is a socket, not a file."},
      {.what = "a link to a device node that stands in for /dev/null, saved by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, p.User, p.UserGroup);
         f.Folder("devs", 0755, 0, 0);
         f.Node("devs/null", S_IFCHR, makedev(1, 3));
         f.Link("../devs/null", "work/a.osn");
       },
       .saved = false, .reason = "it is a device, not a file."},

      // Inode flags: kept, or the file written in place where they cannot be set.
      {.what = "a file with the inode flags no-dump and no-atime", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Flags("work/a.osn", FS_NODUMP_FL | FS_NOATIME_FL);
       }},
      {.what = "a user's file with the inode flags no-dump and no-atime, saved by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Flags("work/a.osn", FS_NODUMP_FL | FS_NOATIME_FL);
       }},
      {.what = "a file with inode flags a new file cannot be given", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Flags("work/a.osn", FS_NODUMP_FL | FS_NOATIME_FL);
       },
       .standIn = StandIn::FlagsRefused, .error = EPERM, .inode = Inode::Same},
      {.what = "a file with inode flags the file system takes for a new file without keeping them", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Flags("work/a.osn", FS_NODUMP_FL | FS_NOATIME_FL);
       },
       .standIn = StandIn::FlagsRefused, .error = 0, .inode = Inode::Same},
      {.what = "a file on exFAT through FUSE, which has no inode flags, saved by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People&) {
         f.Folder("work", 0755, 0, 0);
         f.ExfatThroughFuse("work");
         f.File("work/a.osn", kOld, 0777, 0, 0);
       },
       .inode = Inode::New},
      {.what = "an immutable folder, the user's file written in place by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Flags("work", FS_IMMUTABLE_FL);
       },
       .inode = Inode::Same},
      {.what = "an immutable folder, the file written in place", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Flags("work", FS_IMMUTABLE_FL);
       },
       .inode = Inode::Same, .needsRoot = true},

      // A file whose flags let nothing rewrite or replace it: refused before anything is
      // made, so nothing is left beside it.
      {.what = "a user's append-only file, saved by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Flags("work/a.osn", FS_APPEND_FL);
       },
       .saved = false, .reason = kAppendOnly},
      {.what = "a user's immutable file, saved by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFile(f, p);
         f.Flags("work/a.osn", FS_IMMUTABLE_FL);
       },
       .saved = false, .reason = kImmutable},
      {.what = "the user's own append-only file with a second link", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFileAs(0644, true)(f, p);
         f.Flags("work/a.osn", FS_APPEND_FL);
       },
       .saved = false, .reason = kAppendOnly, .needsRoot = true},
      {.what = "the user's own append-only file the user may not read", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         UsersFileAs(0200)(f, p);
         f.Flags("work/a.osn", FS_APPEND_FL);
       },
       .saved = false, .reason = kAppendOnly, .needsRoot = true},

      // Failing writes in place leave the file whole, its mode too.
      {.what = "a full disk, a set-user-id file with a second link written in place by root", .as = Who::Root, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, p.User, p.UserGroup);
         f.Tmpfs("work", 64 * 1024);
         f.File("work/a.osn", kOld, 04755, p.User, p.UserGroup);
         f.HardLink("work/a.osn", "work/b.osn");
       },
       .bytes = QByteArray(256 * 1024, 'x'), .saved = false, .reason = kFull, .links = {"work/b.osn"}},
      {.what = "a full disk, the user's set-user-id file written in place", .as = Who::User, .roads = kBoth, .setup =
       [](SaveFixture& f, const People& p) {
         f.Folder("work", 0755, 0, 0);
         f.Tmpfs("work", 64 * 1024);
         f.File("work/a.osn", kOld, 04755, p.User, p.UserGroup);
       },
       .bytes = QByteArray(256 * 1024, 'x'), .saved = false, .reason = kFull, .needsRoot = true},
      {.what = "a disk found full only at the flush, the file written in place", .as = Who::User, .roads = kBoth,
       .setup = UsersFileAs(0644, true), .standIn = StandIn::FlushFindsDiskFull, .saved = false, .reason = kFull,
       .links = {"work/b.osn"}},
      {.what = "a change of owner the file system ignores, saved by root", .as = Who::Root, .roads = kBoth, .setup = UsersFile,
       .standIn = StandIn::ChownIgnored, .inode = Inode::Same},
      {.what = "another process holding the new file locked", .as = Who::User, .roads = kBoth, .setup = UsersFile,
       .standIn = StandIn::TemporaryLocked},
  };
  // A device pulled out during the write, by each error number that tells so.
  const std::pair<int, const char*> gone[] = {
      {ENODEV, "the device pulled out during the write (ENODEV)"},
      {ENOMEDIUM, "the device pulled out during the write (ENOMEDIUM)"},
      {ENOTCONN, "the device pulled out during the write (ENOTCONN)"},
      {ECONNABORTED, "the device pulled out during the write (ECONNABORTED)"}};
  for (const auto& [error, what] : gone)
    rows.push_back({.what = what, .as = Who::User, .roads = kBoth, .setup = UsersFile, .standIn = StandIn::Disconnect,
                    .error = error, .saved = false, .reason = kGone, .leftover = QByteArray()});
  return rows;
}

struct Outcome {
  bool Saved = false;
  QString Reason;
  int Masks = 0;
  bool Waited = false;  // for a lock another process held
};
QByteArray Sent(const Outcome& o) {
  return QByteArray::number(o.Saved) + QByteArray::number(o.Masks) + QByteArray::number(o.Waited) + o.Reason.toUtf8();
}
Outcome Received(const QByteArray& text) {
  if (text.size() < 3) return {false, "the child sent nothing: " + QString::fromUtf8(text), 0, false};
  return {text[0] == '1', QString::fromUtf8(text.mid(3)), text[1] - '0', text[2] == '1'};
}

// One save of path by the road, as the user of this process.
Outcome Save(Road road, const QByteArray& path, const QByteArray& bytes, StandIn standIn, int error, mode_t mask) {
  // The file as the session would have been opened from it (its folder recorded too).
  Platform::FileIdentity opened;
  if (const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC); fd >= 0) {
    opened = Platform::IdentityOf(fd);
    ::close(fd);
  }
  const mode_t was = ::umask(mask);
  Outcome o;
  {
    const ArmedStandIn armed(standIn, error);
    const Platform::SaveTarget target{path, road == Road::Offer ? &opened : nullptr, {}};
    o.Saved = Platform::SaveTo(target, bytes, &o.Reason, nullptr) == Platform::SaveOutcome::Saved;
    o.Masks = UmaskCallsWhileArmed();
    o.Waited = WaitedForAnotherProcess();
  }
  ::umask(was);
  if (o.Saved) o.Reason.clear();
  return o;
}

// Whether user extended attributes and ACLs can be set where the fixtures are made.
bool AttributesWork() {
  SaveFixture f;
  const QByteArray probe = f.Path("probe");
  const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  const QByteArray acl = Acl({{kUserObj, 6}, {kAclUser, 6, 1}, {kGroupObj, 4}, {kMask, 6}, {kAclOther, 4}});
  return ::setxattr(probe.constData(), "user.probe", "1", 1, 0) == 0 &&
         ::setxattr(probe.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) == 0;
}

class SaveFile : public ::testing::Test {
 protected:
  // One save of a row by one road, as the row's user; false when skipped.
  bool Run(const Row& row, Road road) {
    const std::string label = std::string(row.what) + (road == Road::Offer ? " (offered name)" : " (Save As)");
    SCOPED_TRACE(label);
    if ((row.as == Who::Root || row.needsRoot) && !people.Root) {
      std::printf("[ SKIPPED  ] %s: needs root, to make files of other users or act as root\n", label.c_str());
      return false;
    }
    SaveFixture f;
    EXPECT_TRUE(f.Made());
    row.setup(f, people);
    const QByteArray target = "work/" + row.target;
    const std::map<QByteArray, ItemState> before = f.Record();
    if (!attributes && std::any_of(before.begin(), before.end(), [](const auto& i) { return !i.second.Attributes.empty(); })) {
      std::printf("[ SKIPPED  ] %s: no extended attributes on this file system\n", label.c_str());
      return false;
    }
    if (!f.Unavailable().empty()) {
      std::printf("[ SKIPPED  ] %s: %s\n", label.c_str(), f.Unavailable().c_str());
      return false;
    }
    const bool asUser = row.as == Who::User && people.Root;
    const auto save = [&](Road by, StandIn standIn) {
      const auto call = [&] { return Save(by, f.Path(target), row.bytes, standIn, row.error, row.mask); };
      return asUser ? Received(AsUser(people, [&] { return Sent(call()); })) : call();
    };
    const Outcome o = save(road, row.standIn);
    const std::map<QByteArray, ItemState> after = f.Record();
    Check(row, o, before, after, target);
    if (row.leftover) {
      // What a device pulled out left stays through the next save in the folder.
      const Outcome again = save(Road::SaveAs, StandIn::None);
      EXPECT_TRUE(again.Saved) << again.Reason.toStdString();
      const std::map<QByteArray, ItemState> then = f.Record();
      for (const auto& [name, state] : after) {
        if (name == target || before.count(name)) continue;
        EXPECT_TRUE(then.count(name) && then.at(name) == state) << "removed or changed: " << name.constData();
      }
    }
    return true;
  }

  // What the save told and left, against the row's expectations.
  void Check(const Row& row, const Outcome& o, const std::map<QByteArray, ItemState>& before,
             const std::map<QByteArray, ItemState>& after, const QByteArray& target) {
    std::vector<QByteArray> added;
    for (const auto& [name, state] : after)
      if (name != target && !before.count(name)) added.push_back(name);
    EXPECT_EQ(o.Saved, row.saved);
    const QString leftoverName = QString::fromUtf8(added.empty() ? QByteArray() : added.front().mid(5));
    EXPECT_EQ(o.Reason.toStdString(),
              (row.reason.contains("%1") ? row.reason.arg(leftoverName) : row.reason).toStdString());
    EXPECT_EQ(o.Masks, 0) << "the process mask was set";
    EXPECT_FALSE(o.Waited) << "the save waited for another process";

    const auto removed = [&row](const QByteArray& name) {
      return std::find(row.removed.begin(), row.removed.end(), name) != row.removed.end();
    };
    const auto was = before.find(target);
    const auto now = after.find(target);
    const bool existed = was != before.end();
    if (now == after.end()) {
      EXPECT_TRUE((!existed && !row.saved) || removed(target)) << "the target is gone";
    } else {
      EXPECT_FALSE(removed(target)) << "the target is still there";
      const ItemState& n = now->second;
      const uid_t user = row.as == Who::Root ? 0 : people.User;
      const gid_t group = row.as == Who::Root ? 0 : people.UserGroup;
      const bool isNew = row.saved || row.written;
      EXPECT_EQ(n.Kind, isNew || !existed ? 'f' : was->second.Kind);
      EXPECT_EQ(n.Bytes, isNew ? row.bytes : existed ? was->second.Bytes : kOld);
      EXPECT_EQ(n.Flags, existed ? was->second.Flags : 0) << "inode flags " << std::hex << n.Flags;
      EXPECT_EQ(n.Uid, row.uid.value_or(existed ? was->second.Uid : user));
      EXPECT_EQ(n.Gid, row.gid.value_or(existed ? was->second.Gid : group));
      EXPECT_EQ(n.Mode, row.mode.value_or(existed ? was->second.Mode : 0644)) << std::oct << n.Mode;
      EXPECT_EQ(n.Links, existed ? was->second.Links : 1u);
      EXPECT_EQ(n.Attributes, row.attributes.value_or(existed ? was->second.Attributes : decltype(n.Attributes)()));
      if (row.inode != Inode::Any && existed) {
        EXPECT_EQ(n.Inode == was->second.Inode, row.inode == Inode::Same) << "written in place";
      }
    }
    // Every other item: as it was, but for the target's other names, which are the
    // target, and what the save removes.
    for (const auto& [name, state] : before) {
      if (name == target) continue;
      SCOPED_TRACE(name.toStdString());
      const auto it = after.find(name);
      if (removed(name)) {
        EXPECT_TRUE(it == after.end()) << "not removed";
      } else if (it == after.end()) {
        ADD_FAILURE() << "removed";
      } else if (std::find(row.links.begin(), row.links.end(), name) != row.links.end() && now != after.end()) {
        EXPECT_EQ(it->second, now->second) << "the other name is not the saved file";
      } else {
        EXPECT_EQ(it->second, state) << "changed";
      }
    }
    if (!row.leftover) {
      EXPECT_TRUE(added.empty()) << "left beside it: " << added.front().constData();
    } else {
      EXPECT_EQ(added.size(), 1u);
      for (const QByteArray& name : added) {
        EXPECT_TRUE(name.startsWith("work/.")) << "not hidden: " << name.constData();
        EXPECT_EQ(after.at(name).Bytes, *row.leftover) << name.constData();
      }
    }
  }

  const People people = People::Here();
  const bool attributes = AttributesWork();
};
}  // namespace

TEST_F(SaveFile, KeepsTheUsersFileAndChangesNothingElse) {
  int ran = 0;
  for (const Row& row : Rows())
    for (const Road road : {Road::Offer, Road::SaveAs})
      if (row.roads & (road == Road::Offer ? kOffer : kSaveAs)) ran += Run(row, road);
  if (ran == 0) GTEST_SKIP() << "every row needs root here";
}

// What is written is always an item of the folder given, by one name of it.
TEST_F(SaveFile, WritesOnlyAnItemOfTheFolderGiven) {
  SaveFixture f;
  UsersFile(f, people);
  f.Folder("work/b", 0755, people.User, people.UserGroup);
  const std::map<QByteArray, ItemState> before = f.Record();
  const int dir = ::open(f.Path("work").constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const std::pair<QByteArray, const char*> names[] = {
      {"", "Is a directory"},         {".", "Is a directory"},        {"..", "Is a directory"},
      {"b", "Is a directory"},        {"b/a.osn", "Invalid argument"}, {"../a.osn", "Invalid argument"},
      {QByteArray("a.osn\0x", 7), "Invalid argument"}};
  for (const auto& [name, reason] : names) {
    QString error;
    EXPECT_FALSE(Platform::ReplaceIn(dir, name, kNew, &error, nullptr)) << name.constData();
    EXPECT_EQ(error.toStdString(), reason) << name.constData();
  }
  EXPECT_EQ(f.Record(), before);
  ::close(dir);
}

// In place, the file written is the file examined: a named pipe put at its name
// meanwhile is never opened, and the save is refused.
TEST_F(SaveFile, WritesInPlaceOnlyTheFileItExamined) {
  SaveFixture f;
  UsersFile(f, people);
  // Two more names, so that it is written in place even once a.osn is taken away.
  f.HardLink("work/a.osn", "work/b.osn");
  f.HardLink("work/a.osn", "work/c.osn");
  const int dir = ::open(f.Path("work").constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  QString error;
  bool saved = false, opened = false;
  {
    const ArmedStandIn armed(StandIn::PipeAtName, 0, "a.osn");
    saved = Platform::ReplaceIn(dir, "a.osn", kNew, &error, nullptr);
    opened = PipeWasOpened();
  }
  ::close(dir);
  EXPECT_FALSE(saved);
  EXPECT_EQ(error.toStdString(), "it was replaced while it was being saved.");
  EXPECT_FALSE(opened) << "the pipe put at its name was opened";
  const std::map<QByteArray, ItemState> after = f.Record();
  EXPECT_EQ(after.at("work/a.osn").Kind, 'p');
  EXPECT_EQ(after.at("work/b.osn").Bytes, kOld);
}

// The file examined is the file looked at: a named pipe or a socket swapped in at its
// name between the look and the examining open is neither opened nor replaced, and
// the save is refused.
TEST_F(SaveFile, WritesNoItemSwappedInAfterItLookedAtTheName) {
  const struct {
    const char* what;
    StandIn standIn;
    char kind;
  } cases[] = {{"a named pipe", StandIn::PipeBeforeLook, 'p'}, {"a socket", StandIn::SocketBeforeLook, 's'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveFixture f;
    UsersFile(f, people);
    const int dir = ::open(f.Path("work").constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QString error;
    bool saved = false, opened = false;
    std::map<QByteArray, ItemState> during;
    {
      const ArmedStandIn armed(c.standIn, 0, "a.osn");
      saved = Platform::ReplaceIn(dir, "a.osn", kNew, &error, nullptr);
      opened = PipeWasOpened();
      during = f.Record();  // while the stand-in holds its end of the item open
    }
    ::close(dir);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.toStdString(), "it was replaced while it was being saved.");
    EXPECT_FALSE(opened) << "the pipe put at its name was opened";
    ASSERT_TRUE(during.count("work/a.osn"));
    EXPECT_EQ(during.at("work/a.osn").Kind, c.kind);
    EXPECT_EQ(during.size(), 2u) << "something was made beside it";
  }
}

// No new file ever carries a flag that keeps it from being written, moved into place
// or removed: a file made append-only after the save looked at its flags is not
// replaced, and nothing is left beside it.
TEST_F(SaveFile, NoNewFileCarriesAFlagThatKeepsItFromBeingWrittenOrRemoved) {
  if (!people.Root) GTEST_SKIP() << "needs root, to make a file append-only";
  const Platform::FileIdentity* none = nullptr;
  for (const bool offered : {false, true}) {
    SCOPED_TRACE(offered ? "offered name" : "Save As");
    SaveFixture f;
    UsersFile(f, people);
    f.Flags("work/a.osn", FS_NODUMP_FL);
    if (!f.Unavailable().empty()) GTEST_SKIP() << f.Unavailable();
    Platform::FileIdentity opened;
    if (const int fd = ::open(f.Path("work/a.osn").constData(), O_PATH | O_CLOEXEC); fd >= 0) {
      opened = Platform::IdentityOf(fd);
      ::close(fd);
    }
    QString error;
    Platform::SaveOutcome outcome;
    {
      const ArmedStandIn armed(StandIn::AppendOnlyAfterLook, 0, "a.osn");
      outcome = Platform::SaveTo({f.Path("work/a.osn"), offered ? &opened : none, {}}, kNew, &error, nullptr);
    }
    EXPECT_EQ(outcome, Platform::SaveOutcome::Failed);
    EXPECT_EQ(error.toStdString(), "Operation not permitted");
    const std::map<QByteArray, ItemState> after = f.Record();
    EXPECT_EQ(after.size(), 2u) << "something was left beside it";
    ASSERT_TRUE(after.count("work/a.osn"));
    EXPECT_EQ(after.at("work/a.osn").Bytes, kOld);
    EXPECT_EQ(after.at("work/a.osn").Flags, FS_NODUMP_FL | FS_APPEND_FL);
  }
}

// A name holding a NUL byte stands for no file: the system would take it only up to
// that byte, another file's name. By either road it is refused, saying so, and
// nothing is written.
TEST_F(SaveFile, RefusesANameHoldingANulByte) {
  SaveFixture f;
  UsersFile(f, people);
  const std::map<QByteArray, ItemState> before = f.Record();
  const QByteArray path = f.Path("work/a.osn") + QByteArray("\0x.osn", 6);
  Platform::FileIdentity opened;
  if (const int fd = ::open(f.Path("work/a.osn").constData(), O_PATH | O_CLOEXEC); fd >= 0) {
    opened = Platform::IdentityOf(fd);
    ::close(fd);
  }
  const Platform::FileIdentity* const roads[] = {nullptr, &opened};
  for (const Platform::FileIdentity* offered : roads) {
    SCOPED_TRACE(offered ? "offered name" : "Save As");
    QString error;
    EXPECT_EQ(Platform::SaveTo({path, offered, {}}, kNew, &error, nullptr), Platform::SaveOutcome::Refused);
    EXPECT_EQ(error.toStdString(), "its name holds a NUL byte, which no file name can hold.");
    EXPECT_EQ(f.Record(), before);
  }
}
