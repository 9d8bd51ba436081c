#include "session/App.h"

#include "platform/Dialogs.h"
#include "session/osnSession.h"

#include <QFileInfo>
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

void App::Event_OpenDocument(const QString& path) {
  if (path.isEmpty()) return;
  QString error;
  if (!osnSession::Load(path, &error)) {
    Platform::dialogs().Message("The file '" + QFileInfo(path).fileName() + "' could not be opened: " + error,
                                "Lumacraft", Platform::Dialogs::Icon::Warning);
  }
}

void App::OpenFromDesktop(const QString& path) {
  if (path.isEmpty()) return;
  if (askBeforeReplacing_ && askBeforeReplacing_()) return;
  Event_OpenDocument(path);
}

bool App::event(QEvent* e) {
  if (e->type() == QEvent::FileOpen) {
    OpenFromDesktop(static_cast<QFileOpenEvent*>(e)->file());
    return true;
  }
  return QApplication::event(e);
}
