#include "mainwindow/SaveSessionFile.h"

#include "platform/Dialogs.h"
#include "platform/NativeFiles.h"
#include "platform/Resources.h"
#include "session/osnSession.h"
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

bool SaveSessionFile(osnSession& s) {
  const QByteArray& current = s.FilePath;
  // A session made from the template starts the dialog in the home folder, so the
  // shipped template is never overwritten by accepting the suggestion.
  const QString templ = QFileInfo(Platform::ResourcePath("new.osn")).canonicalFilePath();
  const bool fromTemplate =
      !current.isEmpty() && !templ.isEmpty() && QFileInfo(Platform::DisplayText(current)).canonicalFilePath() == templ;
  const bool ownFile = !fromTemplate && !current.isEmpty();
  const Platform::SaveOffer offer =
      ownFile ? Platform::OfferFor(current) : Platform::SaveOffer{QDir::homePath(), Platform::DisplayName(current)};
  const QString chosen = Platform::dialogs().SaveFile(offer.Folder, offer.Name, OSNFIleTypes::OSNFile()->Filter());
  if (chosen.isEmpty()) return false;
  // Taken unchanged, the offer stands for the session's own file, byte for byte.
  const QByteArray target = ownFile && offer.TakenAs(chosen) ? current : QFile::encodeName(chosen);
  QString error;
  if (!Platform::SaveWhole(target, s.Raw, &error)) {
    CouldNotSave(target, error);
    return false;
  }
  s.FilePath = target;
  return true;
}
