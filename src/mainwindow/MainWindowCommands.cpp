// File and tools commands, and the unsaved-changes question.
#include "browser/BrowserWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SaveSessionFile.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/Resources.h"
#include "session/Globals.h"
#include "shell/App.h"
#include "shell/OSNFIleTypes.h"

#include <QDir>
#include <QFileInfo>

bool MainWindow::CheckNeedSave() {
  Run(Cmd::CheckNeedSave);
  return AskToSaveChanges();
}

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
  const SessionPtr s = SaveSessionFile();
  if (!s) return false;
  // The file holds s from now on, whatever happens while the message is up.
  osnSession::NoteSaved(*s);
  Platform::dialogs().Message("File Saved As " + Platform::QuotedName(s->FilePath) + ".");
  // Only the session written is marked saved: one that took its place meanwhile (a
  // detail window that committed while the message was up) is modified while it
  // differs from the file.
  const SessionPtr now = Globals::CurSession;
  SetContentsChanged(now && now != s && osnSession::DiffersFromFile(*now));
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
