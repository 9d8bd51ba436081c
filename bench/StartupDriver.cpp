// Start-up to a first paint, for timing from outside (for example 20 runs under
// `time`): "bare" shows a plain window; "lumacraft FILE" starts the editor as
// its main() does, opens FILE, paints the window once and quits.
#include "mainwindow/MainWindow.h"
#include "session/App.h"
#include "session/Globals.h"
#include "session/MainMenuBar.h"
#include "session/OSNFIleTypes.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "bare") == 0) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1300, 900);
    window.show();
    QTimer::singleShot(0, &app, [&] {
      window.repaint();
      QCoreApplication::quit();
    });
    return app.exec();
  }
  if (argc < 3 || std::strcmp(argv[1], "lumacraft") != 0) {
    std::fprintf(stderr, "usage: startup_driver bare | lumacraft FILE\n");
    return 2;
  }
  OSNFIleTypes::_Initialize();
  App app(argc, argv);
  MainMenuBar::Instance();
  Globals::SetViewAccessor([]() -> SessionView& { return MainWindow::Instance(); });
  MainWindow::Instance();
  app.Event_Open();
  const QString path = QString::fromLocal8Bit(argv[2]);
  QTimer::singleShot(0, &app, [&app, path] {
    app.OpenFromDesktop(path);
    MainWindow::Instance().repaint();
    QCoreApplication::quit();
  });
  return app.exec();
}
