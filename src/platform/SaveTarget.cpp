#include "platform/SaveTarget.h"

#include "platform/Descriptor.h"
#include "platform/FileReplace.h"
#include "platform/MessageText.h"
#include "platform/NativeFilesDetail.h"
#include "platform/Superblock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <QByteArrayList>

#include <cerrno>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace Platform {

namespace {
// Where a save writes: the name in the folder open as Folder, and the device volume
// that lies on (none for the computer's own folders).
struct Place {
  Descriptor Folder;
  QByteArray Name;
  std::optional<VolumeFileSystem> Volume;
};
// The place a save writes, or why there is none.
struct Found {
  std::optional<Place> At;
  SaveOutcome Outcome = SaveOutcome::Saved;
  QString Reason;
};
Found Refused(const QString& reason, SaveOutcome outcome = SaveOutcome::Refused) {
  return {std::nullopt, outcome, reason};
}
Found Failed(int error) { return {std::nullopt, SaveOutcome::Failed, qt_error_string(error)}; }
Found At(Descriptor folder, const QByteArray& name, const std::optional<VolumeFileSystem>& volume) {
  Found found;
  found.At = Place{std::move(folder), name, volume};
  return found;
}

QString LinkInPlaceOfFolder() { return QStringLiteral("a link has taken the place of its folder."); }
QString FolderReplaced() { return QStringLiteral("its folder was moved or replaced since it was opened."); }
QString LinkInPlaceOfFile() { return QStringLiteral("it was replaced by a link since it was opened."); }
QString OnAnotherVolume() { return QStringLiteral("it now lies on another volume."); }

// Whether the name path is a link itself.
bool IsLink(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}
int OpenFolder(const QByteArray& path) { return ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); }
// Opens the folder at the relative path below the folder open as dir, without
// following a link, crossing a mount or leaving dir; -1 with errno set.
int OpenBeneath(int dir, const QByteArray& below) {
  open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
  return static_cast<int>(::syscall(SYS_openat2, dir, below.constData(), &how, sizeof how));
}
// Whether st is the file that id names.
bool SameFile(const struct stat& st, const FileIdentity& id) {
  return id.Known && quint64(st.st_dev) == id.Device && quint64(st.st_ino) == id.Inode;
}

// The session's own file, found as name in the folder open as dir: written while it
// is a regular file on the file system the opened file lies on now (device). Where
// nothing is at the name (the file was deleted or renamed away since), it is written
// anew there, as a new name is: the folder is the one checked.
Found TheFileIn(Descriptor dir, const QByteArray& name, const FileIdentity& opened, quint64 device) {
  struct stat st {};
  if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? At(std::move(dir), name, opened.Volume) : Refused(qt_error_string(errno));
  if (S_ISLNK(st.st_mode)) return Refused(LinkInPlaceOfFile());
  if (!S_ISREG(st.st_mode)) return Refused(NotAFile(st.st_mode));
  if (quint64(st.st_dev) != device) return Refused(OnAnotherVolume());
  return At(std::move(dir), name, opened.Volume);
}

// The offered name of a session from a device volume: where its file was found,
// reached from the volume's top folder with no link or mount on the way.
Found OwnOnDevice(const FileIdentity& opened) {
  // The folder must still hold the device's file system: the card the session was
  // found on, mounted again or not.
  std::optional<VolumeFileSystem> now;
  const Descriptor root = DeviceRoot(*opened.Volume, &now);
  if (!root.ok()) return Refused(DeviceGone(), SaveOutcome::DeviceGone);
  const std::optional<QByteArray> below = RelativeTo(opened.Where, opened.Volume->Root);
  if (!below || *below == ".") return Refused(OffVolume());
  const auto [folder, name] = FolderAndName(*below);
  Descriptor dir{OpenBeneath(root.fd(), folder)};
  if (!dir.ok())
    return Refused(errno == ELOOP   ? LinkInPlaceOfFolder()
                   : errno == EXDEV ? OnAnotherVolume()
                                    : qt_error_string(errno));
  return TheFileIn(std::move(dir), name, opened, now->Id.Device);
}

// The offered name of a session of the computer's own: its file in the folder it
// was found in, which must still be that folder. A link at the name (the session
// was opened through it) is followed only to that very file.
Found OwnOnComputer(const QByteArray& path, const FileIdentity& opened) {
  auto [folder, name] = FolderAndName(path);
  Descriptor dir{OpenFolder(folder)};
  if (!dir.ok()) return Refused(qt_error_string(errno));
  struct stat st {};
  if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    const std::optional<QByteArray> real = RealPath(path);
    if (!real) return Refused(LinkInPlaceOfFile());
    std::tie(folder, name) = FolderAndName(*real);
    dir = Descriptor{OpenFolder(folder)};
    if (!dir.ok() || ::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(st, opened))
      return Refused(LinkInPlaceOfFile());
  }
  // Checked on the descriptor the file is then written through: a folder swapped in
  // after this check is not the one written into. The folder is told by its file
  // system as that tells itself apart (another card in the same reader, or another
  // image on the same loop device, numbers its folders and files alike), and by its
  // number there.
  struct stat in {};
  const std::optional<VolumeFileSystem> now = FileSystemOf(dir.fd(), folder);
  const bool same = opened.FolderSystem ? now && SameDevice(*opened.FolderSystem, *now)
                                        : opened.FolderKnown && ::fstat(dir.fd(), &in) == 0 &&
                                              quint64(in.st_dev) == opened.FolderDevice &&
                                              quint64(in.st_ino) == opened.FolderInode;
  if (!same) return Refused(IsLink(folder) ? LinkInPlaceOfFolder() : FolderReplaced());
  // The file on the folder's file system as it is mounted now.
  return TheFileIn(std::move(dir), name, opened, now ? now->Id.Device : opened.Device);
}

// The components of path, with "" and "." left out.
QByteArrayList Components(const QByteArray& path) {
  QByteArrayList out;
  for (const QByteArray& c : path.split('/'))
    if (!c.isEmpty() && c != ".") out << c;
  return out;
}
// Which device volume a folder lies on: the one on whose file system it lies, through
// whichever mount of it the folder was reached (the volume's own, a folder of it
// mounted again elsewhere, the card mounted a second time, in another reader too).
// Told by the file system itself: its number, or the serial the card carries (read
// once for each file system met).
class DeviceFileSystems {
 public:
  explicit DeviceFileSystems(const std::vector<VolumeFileSystem>& devices) : devices_(devices) {}
  // The device volume the folder open as dir lies on; nothing for the computer's own.
  std::optional<VolumeFileSystem> Of(int dir) {
    struct stat st {};
    if (::fstat(dir, &st) != 0) return std::nullopt;
    const quint64 device = st.st_dev;
    for (const VolumeFileSystem& volume : devices_)
      if (device == volume.Id.Device || (!volume.Serial.isEmpty() && SerialOf(device) == volume.Serial)) return volume;
    return std::nullopt;
  }

 private:
  const QByteArray& SerialOf(quint64 device) {
    const auto known = serials_.find(device);
    return known != serials_.end() ? known->second : serials_[device] = FileSystemSerial(device);
  }
  const std::vector<VolumeFileSystem>& devices_;
  std::map<quint64, QByteArray> serials_;
};
// The device's file system as mounted at the folder open as dir, the top folder of a
// mount of it: the volume a file saved below it lies on, reached from there again.
std::optional<VolumeFileSystem> MountedAt(int dir) {
  const std::optional<QByteArray> path = PathOfDescriptor(dir);
  return path ? FileSystemOf(dir, *path) : std::nullopt;
}
// Where a link that holds text, in the folder at path folder, leads: a path from the
// top, or the text as it stands where the folder has no path the system can give.
QByteArray LinkTarget(const std::optional<QByteArray>& folder, const QByteArray& text) {
  return text.startsWith('/') || !folder ? text : ChildPath(*folder, text);
}
// Why the link name, met on a device volume in the folder open as dir, is not
// followed: where it really leads, named.
QString LinkOnDevice(int dir, const QByteArray& name) {
  const std::optional<QByteArray> folder = PathOfDescriptor(dir);
  std::optional<QByteArray> leads = folder ? RealPath(ChildPath(*folder, name)) : std::nullopt;
  if (!leads) leads = LinkTarget(folder, ReadLinkAt(dir, name).value_or(QByteArray()));
  return QuotedText(name) + " on the device is a link to " + QuotedText(*leads) + ", which a save does not follow.";
}
QString LeadsNowhere(const QByteArray& target) {
  return "it is a link to " + QuotedText(target) + ", which leads nowhere.";
}

// Follows the link name in the folder open as dir as the system follows it for this
// user, from its own folder, where the system's rules for links apply (another user's
// link in a folder that everyone may write to and only owners delete from is not
// followed, where the system is set so). False when the system does not let this user
// follow it; otherwise reached gets the item the system's open led to (nothing where
// it leads nowhere). That item is where the link leads: the walk by its text must end
// there, whatever the name holds by then.
bool SystemFollows(int dir, const QByteArray& name, std::optional<struct stat>* reached) {
  const Descriptor led{::openat(dir, name.constData(), O_PATH | O_CLOEXEC)};
  if (!led.ok()) return errno != EACCES;
  struct stat st {};
  if (::fstat(led.fd(), &st) == 0) *reached = st;
  return true;
}
QString NotFollowed(const QByteArray& name, const QByteArray& target) {
  return QuotedText(name) + " is a link to " + QuotedText(target) +
         ", which the system does not let this user follow.";
}
QString ChangedWhileFollowed(const QByteArray& name) {
  return QuotedText(name) + " was changed while the save followed it as a link.";
}

// A link the walk follows by its text: where the system's own open of it led, and how
// many names the walk has left to go once its text is walked.
struct Following {
  std::optional<struct stat> Reached;
  qsizetype Left = 0;
  QByteArray Name;
};
// Whether the item st is where the system's open of the link led.
bool LedTo(const Following& link, const struct stat* st) {
  return link.Reached && st && link.Reached->st_dev == st->st_dev && link.Reached->st_ino == st->st_ino;
}

// Any other name: walked from the top folder one name at a time, each link of the
// computer followed only where the system lets this user follow it, and only to the
// item the system's own open of it reached (a name swapped meanwhile is refused); on a
// device volume's file system, however it was reached, with no link followed and no
// mount crossed.
Found Chosen(const QByteArray& path, const std::vector<VolumeFileSystem>& devices) {
  DeviceFileSystems device(devices);
  QByteArrayList todo = Components(Absolute(path));
  Descriptor at{OpenFolder("/")};
  if (!at.ok()) return Failed(errno);
  std::optional<VolumeFileSystem> on = device.Of(at.fd());
  std::optional<QByteArray> ledTo;  // where a link at the name leads, once it is followed
  std::vector<Following> following;  // the links followed whose text is being walked, the last innermost
  for (int links = 0; !todo.isEmpty();) {
    // A link whose text is walked to its end: the walk must stand where the system's
    // open of the link led.
    while (!following.empty() && following.back().Left == todo.size()) {
      struct stat here {};
      if (!LedTo(following.back(), ::fstat(at.fd(), &here) == 0 ? &here : nullptr))
        return Refused(ChangedWhileFollowed(following.back().Name));
      following.pop_back();
    }
    const QByteArray name = todo.takeFirst();
    const bool last = todo.isEmpty();
    struct stat st {};
    const bool there = ::fstatat(at.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there && errno != ENOENT) return Failed(errno);
    if (there && S_ISLNK(st.st_mode)) {
      if (on) return Refused(LinkOnDevice(at.fd(), name));
      const std::optional<QByteArray> text = ReadLinkAt(at.fd(), name);
      if (!text) return Failed(errno);
      if (++links > 40) return Failed(ELOOP);
      const QByteArray target = LinkTarget(PathOfDescriptor(at.fd()), *text);
      Following link{std::nullopt, todo.size(), name};
      if (!SystemFollows(at.fd(), name, &link.Reached)) return Refused(NotFollowed(name, target));
      following.push_back(std::move(link));
      if (last && !ledTo) ledTo = target;
      if (text->startsWith('/')) {
        at = Descriptor{OpenFolder("/")};
        if (!at.ok()) return Failed(errno);
        on = device.Of(at.fd());
      }
      todo = Components(*text) + todo;
      continue;
    }
    if (last && (there || !ledTo)) {
      // The item at the end of the links at the name, if any: where the system led them.
      for (const Following& link : following)
        if (!LedTo(link, there ? &st : nullptr)) return Refused(ChangedWhileFollowed(link.Name));
      return At(std::move(at), name, on);
    }
    if (!there) return ledTo ? Refused(LeadsNowhere(*ledTo)) : Failed(ENOENT);
    const bool up = name == "..";
    Descriptor next{on && !up ? OpenBeneath(at.fd(), name)
                              : ::openat(at.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (!next.ok()) {
      const int reason = errno;
      if (on && reason == ELOOP) return Refused(LinkOnDevice(at.fd(), name));
      if (on && reason == EXDEV) return Refused(MountedInside());
      return Failed(reason);
    }
    const std::optional<FileSystemId> from = on && up ? MountOf(at.fd()) : std::nullopt;
    at = std::move(next);
    // Down from a folder of the device, the open itself keeps to its mount. Down from
    // one of the computer onto a device's file system, the folder is the top of a mount
    // of it, from which a file saved below it is reached again. Up out of a mount, the
    // device (if any) is the volume the device watch lists.
    if (up) {
      if (!on || !from || !(MountOf(at.fd()) == *from)) on = device.Of(at.fd());
    } else if (!on) {
      if (const std::optional<VolumeFileSystem> entered = device.Of(at.fd()))
        on = MountedAt(at.fd()).value_or(*entered);
    }
  }
  return Failed(EISDIR);
}

// The one write of a save: bytes as the whole file name in the folder open as dir.
SaveOutcome Write(const Place& at, const QByteArray& bytes, QString* error, FileIdentity* written) {
  const int dir = at.Folder.fd();
  FileIdentity id;
  if (!ReplaceIn(dir, at.Name, bytes, error, &id)) return SaveOutcome::Failed;
  id.Volume = at.Volume;
  NoteFolder(id, dir);
  if (written) *written = id;
  return SaveOutcome::Saved;
}
}  // namespace

SaveOutcome SaveTo(const SaveTarget& target, const QByteArray& bytes, QString* error, FileIdentity* written) {
  if (HoldsNul(target.Path, error)) return SaveOutcome::Refused;
  Found found = !target.Opened           ? Chosen(target.Path, target.Devices)
                : target.Opened->Volume ? OwnOnDevice(*target.Opened)
                                        : OwnOnComputer(target.Path, *target.Opened);
  if (!found.At) {
    if (error) *error = found.Reason;
    return found.Outcome;
  }
  return Write(*found.At, bytes, error, written);
}

}  // namespace Platform
