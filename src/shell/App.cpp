/*
 * The editor's application object sends every request to open a session through one route: desktop
 * file-open events and command-line arguments go to OpenFromDesktop, which asks the installed
 * unsaved-changes question, then to Event_OpenDocument, which loads into the view from
 * SetDocumentView. Failures are reported through NotOpened. Paths travel as the file system's
 * bytes, and the QString overloads convert them with QFile::encodeName. SetDocumentView must be
 * called before any document opens, since documentView_ is called without a check.
 */
#include "shell/App.h"

#include "platform/DebugLog.h"
#include "platform/Dialogs.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/ProgramArguments.h"
#include "session/osnSession.h"

#include <QFile>
#include <QFileOpenEvent>

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("lumacraft");
  // No display name: Qt would append it to every window title that does not end
  // with it ("Lumacraft - a.osn *" would show as "Lumacraft - a.osn * — Lumacraft").
  // The windows' titles name the program themselves.
  setApplicationVersion(ShortVersion);
  setOrganizationName("Ondravel");
}

// qobject_cast yields null when no application object exists or it is not this App.
App* App::Instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

void App::Event_Open() { setQuitOnLastWindowClosed(true); }

void App::Event_OpenDocument(const QString& path) { Event_OpenDocument(QFile::encodeName(path)); }

void App::Event_OpenDocument(const QByteArray& path, const std::optional<Platform::VolumeFileSystem>& volume) {
  // An empty path is ignored without any message.
  if (path.isEmpty()) return;
  QString error;
  // Load fills error with its reason, which NotOpened shows together with the path's bytes.
  if (!osnSession::Load(path, documentView_(), &error, volume)) NotOpened(path, error);
}

void App::NotOpened(const QByteArray& path, const QString& reason) {
  const QString message = "The file " + Platform::QuotedName(path) + " could not be opened: " + reason;
  Platform::DebugLog(message);
  Platform::dialogs().Message(message, "Lumacraft", Platform::Dialogs::Icon::Warning);
}

QByteArrayList App::FileArguments(int argc, char** argv) {
  QByteArrayList files;
  // Only argv[1] is tested for "--": "lumacraft -- a.osn" gives {a.osn}, while "lumacraft a.osn
  // --" gives {a.osn, --}.
  for (int i = 1; i < argc; ++i)
    if (i > 1 || QByteArray(argv[i]) != "--") files << QByteArray(argv[i]);
  return files;
}

void App::OpenArgument(const QByteArray& argument) {
  QString reason;
  const std::optional<QByteArray> path = Platform::PathFromArgument(argument, &reason);
  // With no path, the original argument is reported along with the reason PathFromArgument gave.
  if (path)
    OpenFromDesktop(*path);
  else
    NotOpened(argument, reason);
}

void App::OpenFromDesktop(const QString& path) { OpenFromDesktop(QFile::encodeName(path)); }

void App::OpenFromDesktop(const QByteArray& path, const std::optional<Platform::VolumeFileSystem>& volume) {
  if (path.isEmpty()) return;
  // When the question answers true, the request is dropped silently; when no question is
  // installed, the file opens directly.
  if (askBeforeReplacing_ && askBeforeReplacing_()) return;
  Event_OpenDocument(path, volume);
}

bool App::event(QEvent* e) {
  if (e->type() == QEvent::FileOpen) {
    OpenFromDesktop(static_cast<QFileOpenEvent*>(e)->file());
    // Returning true marks the event as handled, so QApplication does not process it again.
    return true;
  }
  return QApplication::event(e);
}
