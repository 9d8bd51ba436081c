#include "platform/SaveTarget.h"

#include "platform/Descriptor.h"
#include "platform/FileReplace.h"
#include "platform/MessageText.h"
#include "platform/NativeFilesDetail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <QByteArrayList>

#include <cerrno>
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
// is a regular file on the file system the opened file lies on now (device).
Found TheFileIn(Descriptor dir, const QByteArray& name, const FileIdentity& opened, quint64 device) {
  struct stat st {};
  if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return Refused(errno == ENOENT ? QStringLiteral("it is no longer there.") : qt_error_string(errno));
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
  // after this check is not the one written into.
  struct stat in {};
  if (::fstat(dir.fd(), &in) != 0 || !opened.FolderKnown || quint64(in.st_dev) != opened.FolderDevice ||
      quint64(in.st_ino) != opened.FolderInode)
    return Refused(RealPath(folder) == FolderAndName(opened.Where).first ? FolderReplaced() : LinkInPlaceOfFolder());
  return TheFileIn(std::move(dir), name, opened, opened.Device);
}

// The components of path, with "" and "." left out.
QByteArrayList Components(const QByteArray& path) {
  QByteArrayList out;
  for (const QByteArray& c : path.split('/'))
    if (!c.isEmpty() && c != ".") out << c;
  return out;
}
// The device volume that the folder open as dir lies in: on its file system, at or
// below its top folder. Told from the folder's path, which the system gives only
// for a folder less than a page deep.
std::optional<VolumeFileSystem> DeviceOf(int dir, const std::vector<VolumeFileSystem>& devices) {
  const std::optional<FileSystemId> system = MountOf(dir);
  const std::optional<QByteArray> path = PathOfDescriptor(dir);
  if (system && path)
    for (const VolumeFileSystem& device : devices)
      if (*system == device.Id && Within(*path, device.Root)) return device;
  return std::nullopt;
}
// Whether the folder open as dir lies on the mount of the device's file system.
bool OnMountOf(int dir, const VolumeFileSystem& device) {
  const std::optional<FileSystemId> system = MountOf(dir);
  return system && *system == device.Id;
}
// Whether the folder open as dir is the device volume's top folder.
bool IsTopOf(int dir, const VolumeFileSystem& device) {
  struct stat st {};
  return ::fstat(dir, &st) == 0 && quint64(st.st_ino) == device.RootInode && OnMountOf(dir, device);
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

// Any other name: walked from the top folder one name at a time, links of the
// computer followed as the system follows them; from a device volume's top folder
// on, with no link followed and no mount crossed.
Found Chosen(const QByteArray& path, const std::vector<VolumeFileSystem>& devices) {
  QByteArrayList todo = Components(Absolute(path));
  Descriptor at{OpenFolder("/")};
  if (!at.ok()) return Failed(errno);
  std::optional<VolumeFileSystem> on = DeviceOf(at.fd(), devices);
  std::optional<QByteArray> ledTo;  // where a link at the name leads, once it is followed
  for (int links = 0; !todo.isEmpty();) {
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
      if (last && !ledTo) ledTo = LinkTarget(PathOfDescriptor(at.fd()), *text);
      if (text->startsWith('/')) {
        at = Descriptor{OpenFolder("/")};
        if (!at.ok()) return Failed(errno);
        on = DeviceOf(at.fd(), devices);
      }
      todo = Components(*text) + todo;
      continue;
    }
    if (last && (there || !ledTo)) return At(std::move(at), name, on);
    if (!there) return ledTo ? Refused(LeadsNowhere(*ledTo)) : Failed(ENOENT);
    const bool up = name == "..";
    // Up from the device volume's top folder leaves the device.
    const bool leaving = on && up && IsTopOf(at.fd(), *on);
    Descriptor next{on && !up ? OpenBeneath(at.fd(), name)
                              : ::openat(at.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (!next.ok()) {
      const int reason = errno;
      if (on && reason == ELOOP) return Refused(LinkOnDevice(at.fd(), name));
      if (on && reason == EXDEV) return Refused(MountedInside());
      return Failed(reason);
    }
    at = std::move(next);
    // Any other step from a folder of the device keeps to its mount (down, the open
    // itself holds it there) and so stays on the device, however deep: only a folder
    // reached otherwise is told by its path.
    if (!on || leaving || !OnMountOf(at.fd(), *on)) on = DeviceOf(at.fd(), devices);
  }
  return Failed(EISDIR);
}

// The one write of a save: bytes as the whole file name in the folder open as dir.
SaveOutcome Write(const Place& at, const QByteArray& bytes, QString* error, FileIdentity* written) {
  const int dir = at.Folder.fd();
  FileIdentity id;
  if (!ReplaceIn(dir, at.Name, bytes, error, &id)) return SaveOutcome::Failed;
  NoteFolder(id, dir);
  id.Volume = at.Volume;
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
