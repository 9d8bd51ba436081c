// File and tools commands, and the unsaved-changes question.
#include "browser/BrowserWindow.h"
#include "mainwindow/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/NativeFiles.h"
#include "platform/Resources.h"
#include "session/Globals.h"
#include "shell/App.h"
#include "shell/OSNFIleTypes.h"

#include <QDir>
#include <QFileInfo>

bool MainWindow::CheckNeedSave() { return Run("CheckNeedSave"); }

bool MainWindow::AskToSaveChanges() {
  if (!ContentsChanged()) return false;
  switch (Platform::dialogs().AskYesNoCancel("File Not Saved!\n\nSave Now?", "File Not Saved")) {
    case Platform::Dialogs::Answer::Cancel:
      return true;
    case Platform::Dialogs::Answer::Yes:
      return !Save();
    default:
      return false;
  }
}

bool MainWindow::Save() {
  if (!Globals::CurSession) return false;
  // The dialog speaks text; the session's file is named by bytes, which text need
  // not carry (a name that is not UTF-8). The suggestion accepted as it was offered
  // is the session's own file, byte for byte.
  const QByteArray current = Globals::CurSession->FilePath;
  const QString currentText = Platform::DisplayText(current);
  // A session made from the template starts the dialog in the home folder, so the
  // shipped template is never overwritten by accepting the suggestion.
  const bool fromTemplate = !current.isEmpty() && QFileInfo(currentText).canonicalFilePath() ==
                                                      QFileInfo(Platform::ResourcePath("new.osn")).canonicalFilePath();
  const QString folder = fromTemplate || current.isEmpty() ? QDir::homePath() : QFileInfo(currentText).absolutePath();
  const QString chosen =
      Platform::dialogs().SaveFile(folder, Platform::DisplayName(current), OSNFIleTypes::OSNFile()->Filter());
  if (chosen.isEmpty()) return false;
  // What is written, the name recorded and the flag cleared belong to the session
  // current now: a detail window that closed while the dialog was up has rebuilt it.
  const SessionPtr s = Globals::CurSession;
  if (!s) return false;
  const QByteArray target =
      !fromTemplate && !current.isEmpty() && chosen == currentText ? current : QFile::encodeName(chosen);
  QString error;
  if (!Platform::SaveWhole(target, s->Raw, &error)) {
    Platform::dialogs().Message("The file '" + Platform::DisplayName(target) + "' could not be saved: " + error,
                                "Lumacraft", Platform::Dialogs::Icon::Warning);
    return false;
  }
  Platform::dialogs().Message("File Saved As '" + Platform::DisplayName(target) + "'.");
  s->FilePath = target;
  osnSession::NoteSaved(*s);
  SetContentsChanged(false);
  return true;
}

bool MainWindow::FileNew_Action() {
  if (CheckNeedSave()) return true;
  const QString templ = Platform::ResourcePath("new.osn");
  if (!templ.isEmpty()) App::Instance()->Event_OpenDocument(templ);
  return true;
}

bool MainWindow::FileOpen_Action() {
  if (CheckNeedSave()) return true;
  const QString chosen = Platform::dialogs().OpenFile(OSNFIleTypes::OSNFile()->Filter());
  if (!chosen.isEmpty()) App::Instance()->Event_OpenDocument(chosen);
  return true;
}

bool MainWindow::FileSave_Action() {
  Save();
  return true;
}

bool MainWindow::FileQuit_Action() {
  close();
  return true;
}

bool MainWindow::ToolsUpdate_Action() {
  // The firmware updater ships in the resources, one folder per platform.
  const QStringList steps = {"FWUpdaterFolder", "Linux 64 bit", "Flashwell"};
  QString path = Platform::ResourceFolder();
  for (const QString& name : steps) {
    path = QDir(path).filePath(name);
    if (!QFileInfo::exists(path)) {
      Platform::dialogs().Message("Error Opening Firmware Updater. (" + name + ")");
      return true;
    }
  }
  if (!Platform::launcher().StartDetached(path, {}))
    Platform::dialogs().Message("Error Opening Firmware Updater. (" + steps.back() + ")");
  return true;
}

bool MainWindow::ToolsBrowser_Action() {
  BrowserWindow::Instance().Show();
  return true;
}
