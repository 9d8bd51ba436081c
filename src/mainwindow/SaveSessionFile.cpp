#include "mainwindow/SaveSessionFile.h"

#include "platform/Dialogs.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/Resources.h"
#include "platform/SaveTarget.h"
#include "session/Globals.h"
#include "shell/OSNFIleTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void Warn(const QString& text) { Platform::dialogs().Message(text, "Lumacraft", Platform::Dialogs::Icon::Warning); }

// The device volumes the device watch lists, each as it is mounted now.
std::vector<Platform::VolumeFileSystem> DevicesNow() {
  std::vector<Platform::VolumeFileSystem> devices;
  for (const Platform::Volume& volume : Globals::OrivenVols)
    if (const auto mounted = Platform::FileSystemAt(QFile::encodeName(volume.MountPoint))) devices.push_back(*mounted);
  return devices;
}
}  // namespace

SessionPtr SaveSessionFile() {
  if (!Globals::CurSession) return nullptr;
  const QByteArray current = Globals::CurSession->FilePath;
  // A session made from the template starts the dialog in the home folder, so the
  // shipped template is never overwritten by accepting the suggestion.
  const QString templ = QFileInfo(Platform::ResourcePath("new.osn")).canonicalFilePath();
  const bool fromTemplate =
      !current.isEmpty() && !templ.isEmpty() && QFileInfo(Platform::DisplayText(current)).canonicalFilePath() == templ;
  bool ownFile = !fromTemplate && !current.isEmpty();
  const Platform::SaveOffer elsewhere{QDir::homePath(), Platform::DisplayName(current)};
  for (;;) {
    // The session's own file is offered where it lies now (its folder may have been
    // moved or renamed meanwhile); a folder the dialog cannot show is never replaced
    // by the one the dialog would show instead: the user is told, and asked for
    // another name.
    QByteArray own;
    if (ownFile) {
      QString why;
      if (const std::optional<QByteArray> now = Platform::WhereNow(current, Globals::CurSession->FileId, &why)) {
        own = *now;
      } else {
        Warn("The file " + Platform::QuotedName(current) + " was not saved: " + why +
             "\n\nChoose another name to save it as.");
        ownFile = false;
      }
    }
    const Platform::SaveOffer offer = ownFile ? Platform::OfferFor(own) : elsewhere;
    const QString chosen = Platform::dialogs().SaveFile(offer.Folder, offer.Name, OSNFIleTypes::OSNFile()->Filter());
    if (chosen.isEmpty()) return nullptr;
    const SessionPtr s = Globals::CurSession;
    if (!s) return nullptr;
    const bool taken = ownFile && offer.TakenAs(chosen);
    const Platform::SaveTarget target{taken ? own : QFile::encodeName(chosen), taken ? &s->FileId : nullptr,
                                      DevicesNow()};
    QString error;
    Platform::FileIdentity written;
    switch (Platform::SaveTo(target, s->Raw, &error, &written)) {
      case Platform::SaveOutcome::Saved:
        s->FilePath = target.Path;
        s->FileId = written;
        // The undo history's snapshots name the file saved now too, as undo does when it
        // goes back to one: none keeps the folder of an earlier file open.
        for (const SessionPtr& earlier : osnSession::UndoBuffer) {
          earlier->FilePath = target.Path;
          earlier->FileId = written;
        }
        return s;
      case Platform::SaveOutcome::Failed:
        Warn("The file " + Platform::QuotedName(target.Path) + " could not be saved: " + error);
        return nullptr;
      case Platform::SaveOutcome::DeviceGone:
        // The device's folder holds nothing of the file now: the dialog asks again
        // where the user finds the file afterwards.
        ownFile = false;
        [[fallthrough]];
      case Platform::SaveOutcome::Refused:
        // Nothing was written; the dialog asks again, for another name.
        Warn("The file " + Platform::QuotedName(target.Path) + " was not saved: " + error +
             "\n\nChoose another name to save it as.");
        continue;
    }
  }
}
