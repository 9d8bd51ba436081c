// Start-up of Lumacraft: file types, application object with its version and
// menu bar, the main window, then the event loop. A file named on the command
// line (a path, or a file URL) is opened as if the desktop had asked.
#include "mainwindow/MainWindow.h"
#include "shell/App.h"
#include "shell/MainMenuBar.h"
#include "shell/OSNFIleTypes.h"
#include "shell/osnSessionRepair.h"

#include <QTimer>

int main(int argc, char** argv) {
  // The program takes no options, nor does it let the toolkit take its own: every
  // argument names a session file, whatever it begins with ("-reverse" is a file
  // of that name, not the toolkit's right-to-left layout). The arguments are taken
  // as the system gives them, bytes: a file name need not be text in the locale's
  // encoding. The toolkit is shown the program's name only.
  const QByteArrayList files = App::FileArguments(argc, argv);
  int toolkitArgc = 1;
  OSNFIleTypes::_Initialize();
  App app(toolkitArgc, argv);
  MainMenuBar::Instance();
  app.SetDocumentView([]() -> SessionView& { return MainWindow::Instance(); });
  app.SetUnsavedChangesQuestion([] { return MainWindow::Exists() && MainWindow::Instance().CheckNeedSave(); });
  // A damaged file is repaired through the window's save, and the program then
  // ends, both through the window's way in.
  osnSessionRepair repair(MainWindow::RepairHooks());
  repair.Install();
  MainWindow::Instance();
  app.Event_Open();
  // Several files are opened one after the other, as the desktop's requests are.
  QTimer::singleShot(0, &app, [&app, files] {
    for (const QByteArray& file : files) app.OpenArgument(file);
  });
  return app.exec();
}
