#include "mainwindow/SaveSessionFile.h"

#include "platform/Dialogs.h"
#include "platform/NativeFiles.h"
#include "platform/Resources.h"
#include "session/Globals.h"
#include "shell/OSNFIleTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void CouldNotSave(const QByteArray& path, const QString& error) {
  Platform::dialogs().Message("The file '" + Platform::DisplayName(path) + "' could not be saved: " + error,
                              "Lumacraft", Platform::Dialogs::Icon::Warning);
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
  const bool ownFile = !fromTemplate && !current.isEmpty();
  const Platform::SaveOffer offer =
      ownFile ? Platform::OfferFor(current) : Platform::SaveOffer{QDir::homePath(), Platform::DisplayName(current)};
  for (;;) {
    const QString chosen = Platform::dialogs().SaveFile(offer.Folder, offer.Name, OSNFIleTypes::OSNFile()->Filter());
    if (chosen.isEmpty()) return nullptr;
    const SessionPtr s = Globals::CurSession;
    if (!s) return nullptr;
    QString error;
    if (ownFile && offer.TakenAs(chosen)) {
      switch (Platform::SaveOver(current, s->FileId, s->Raw, &error)) {
        case Platform::SaveOutcome::Saved:
          return s;
        case Platform::SaveOutcome::Failed:
          CouldNotSave(current, error);
          return nullptr;
        case Platform::SaveOutcome::Refused:
          // Nothing was written; the dialog asks again, for another name.
          Platform::dialogs().Message("The file '" + Platform::DisplayName(current) + "' was not saved: " + error +
                                          "\n\nChoose another name to save it as.",
                                      "Lumacraft", Platform::Dialogs::Icon::Warning);
          continue;
      }
    }
    const QByteArray target = QFile::encodeName(chosen);
    const std::optional<Platform::VolumeFileSystem> volume = s->FileId.Volume;
    Platform::FileIdentity written;
    if (!Platform::SaveWhole(target, s->Raw, &error, &written, !volume)) {
      CouldNotSave(target, error);
      return nullptr;
    }
    // The session stays one of a device's while the new file lies on the volume at the
    // device's place, as it is mounted there now.
    if (volume) written.Volume = Platform::VolumeHolding(written, volume->Root);
    s->FilePath = target;
    s->FileId = written;
    return s;
  }
}
