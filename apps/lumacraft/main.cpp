// Start-up of Lumacraft: file types, application object with its version and
// menu bar, the main window, then the event loop. A file named on the command
// line (a path, or a file URL) is opened as if the desktop had asked.
#include "mainwindow/MainWindow.h"
#include "platform/NativeFiles.h"
#include "shell/App.h"
#include "shell/MainMenuBar.h"
#include "shell/OSNFIleTypes.h"
#include "shell/osnSessionRepair.h"

#include <QTimer>

int main(int argc, char** argv) {
  OSNFIleTypes::_Initialize();
  App app(argc, argv);
  MainMenuBar::Instance();
  app.SetDocumentView([]() -> SessionView& { return MainWindow::Instance(); });
  app.SetUnsavedChangesQuestion([] { return MainWindow::Exists() && MainWindow::Instance().CheckNeedSave(); });
  // A damaged file is repaired through the window's save; the quit that follows
  // ends the run without asking about unsaved changes again.
  osnSessionRepair repair({[] { return MainWindow::Instance().Save(); }, [](int code) { QCoreApplication::exit(code); }});
  repair.Install();
  MainWindow::Instance();
  app.Event_Open();
  // The argument's own bytes (the application has taken out its own options): a
  // file name need not be text in the locale's encoding, which arguments() assumes.
  if (argc > 1) {
    const QByteArray path = Platform::PathFromArgument(QByteArray(argv[1]));
    QTimer::singleShot(0, &app, [&app, path] { app.OpenFromDesktop(path); });
  }
  return app.exec();
}
