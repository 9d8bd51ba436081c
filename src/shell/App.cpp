#include "shell/App.h"

#include "platform/DebugLog.h"
#include "platform/Dialogs.h"
#include "platform/NativeFiles.h"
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

App* App::Instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

void App::Event_Open() { setQuitOnLastWindowClosed(true); }

void App::Event_OpenDocument(const QString& path) { Event_OpenDocument(QFile::encodeName(path)); }

void App::Event_OpenDocument(const QByteArray& path, const std::optional<Platform::VolumeFileSystem>& volume) {
  if (path.isEmpty()) return;
  QString error;
  if (!osnSession::Load(path, documentView_(), &error, volume)) {
    const QString message = "The file '" + Platform::DisplayName(path) + "' could not be opened: " + error;
    Platform::DebugLog(message);
    Platform::dialogs().Message(message, "Lumacraft", Platform::Dialogs::Icon::Warning);
  }
}

void App::OpenFromDesktop(const QString& path) { OpenFromDesktop(QFile::encodeName(path)); }

void App::OpenFromDesktop(const QByteArray& path, const std::optional<Platform::VolumeFileSystem>& volume) {
  if (path.isEmpty()) return;
  if (askBeforeReplacing_ && askBeforeReplacing_()) return;
  Event_OpenDocument(path, volume);
}

bool App::event(QEvent* e) {
  if (e->type() == QEvent::FileOpen) {
    OpenFromDesktop(static_cast<QFileOpenEvent*>(e)->file());
    return true;
  }
  return QApplication::event(e);
}
