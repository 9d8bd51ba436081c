// Start-up of Lumacraft: file types, application object with its version and
// menu bar, the main window, then the event loop. A file named on the command
// line is opened as if the desktop had asked.
#include "mainwindow/MainWindow.h"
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
  const QStringList args = app.arguments();
  if (args.size() > 1) {
    const QString path = args.at(1);
    QTimer::singleShot(0, &app, [&app, path] { app.OpenFromDesktop(path); });
  }
  return app.exec();
}
