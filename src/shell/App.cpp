#include "shell/App.h"

#include "platform/DebugLog.h"
#include "platform/Dialogs.h"
#include "platform/NativeFiles.h"
#include "platform/ProgramArguments.h"
#include "platform/WindowFocus.h"
#include "session/osnSession.h"

#include <QFile>
#include <QCursor>
#include <QFileOpenEvent>
#include <QWidget>
#include <QWindow>

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("lumacraft");
  // No display name: Qt would append it to every window title that does not end
  // with it ("Lumacraft - a.osn *" would show as "Lumacraft - a.osn * — Lumacraft").
  // The windows' titles name the program themselves.
  setApplicationVersion(ShortVersion);
  setOrganizationName("Ondravel");
  installEventFilter(this);
  // The focus left the program's windows while the pointer stays in one of them.
  connect(this, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
    if (focus) focusHolder_ = focus;
    if (!focus) FocusFollowsPointer(topLevelAt(QCursor::pos()));
  });
}

App* App::Instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

void App::Event_Open() { setQuitOnLastWindowClosed(true); }

void App::Event_OpenDocument(const QString& path) { Event_OpenDocument(QFile::encodeName(path)); }

void App::Event_OpenDocument(const QByteArray& path, const std::optional<Platform::VolumeFileSystem>& volume) {
  if (path.isEmpty()) return;
  QString error;
  if (!osnSession::Load(path, documentView_(), &error, volume)) NotOpened(path, error);
}

void App::NotOpened(const QByteArray& path, const QString& reason) {
  const QString message = "The file '" + Platform::DisplayName(path) + "' could not be opened: " + reason;
  Platform::DebugLog(message);
  Platform::dialogs().Message(message, "Lumacraft", Platform::Dialogs::Icon::Warning);
}

QByteArrayList App::FileArguments(int argc, char** argv) {
  QByteArrayList files;
  for (int i = 1; i < argc; ++i)
    if (i > 1 || QByteArray(argv[i]) != "--") files << QByteArray(argv[i]);
  return files;
}

void App::OpenArgument(const QByteArray& argument) {
  QString reason;
  const std::optional<QByteArray> path = Platform::PathFromArgument(argument, &reason);
  if (path)
    OpenFromDesktop(*path);
  else
    NotOpened(argument, reason);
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

void App::FocusFollowsPointer(QWidget* top) {
  // Where the desktop sends the keys to whatever window the pointer is in, that
  // window has the focus, although the toolkit, told of no window taking it, has
  // none active: it is made the active one, so that its keys and the menu's
  // shortcuts reach it and the detail window closes as it would for a click there.
  // Where a window of the program that held the focus went (a dialog answered) and
  // left it to no window, the window the pointer is in takes it as well: the
  // toolkit's own request for the window below is stamped with an older event than
  // the server's fall-back and is ignored. An open menu keeps the focus; an open
  // modal dialog takes it for the windows it blocks.
  if (!top || !top->isWindow() || !top->isVisible() || activeWindow() || activePopupWidget()) return;
  if (QWidget* modal = activeModalWidget()) top = modal;
  const Platform::FocusHolder holder = Platform::DesktopFocusHolder();
  const bool holderWent = !focusHolder_ || !focusHolder_->isVisible();
  if (holder == Platform::FocusHolder::PointerWindow || (holderWent && holder == Platform::FocusHolder::NoWindow))
    Platform::GiveFocusTo(top);
}

bool App::eventFilter(QObject* watched, QEvent* e) {
  // The pointer enters a window of the program.
  if (e->type() == QEvent::Enter && watched->isWidgetType()) FocusFollowsPointer(static_cast<QWidget*>(watched));
  return QApplication::eventFilter(watched, e);
}
