// main() for window tests: the application object, file types, the main window
// as the session view, and the resources of the source tree.
#include "mainwindow/MainWindow.h"
#include "platform/Resources.h"
#include "shell/App.h"
#include "shell/OSNFIleTypes.h"

#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QLocale::setDefault(QLocale::c());
  OSNFIleTypes::_Initialize();
  App app(argc, argv);
  Platform::SetResourceFolder(LUMA_RESOURCE_DIR);
  app.SetDocumentView([]() -> SessionView& { return MainWindow::Instance(); });
  app.Event_Open();
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
