#pragma once

#include "mainwindow/MainWindow.h"
#include "platform/Resources.h"
#include "shell/App.h"
#include "shell/OSNFIleTypes.h"

#include <QLocale>
#include <gtest/gtest.h>

// Runs the window tests with the application object, the file types, the main
// window as the session view and the resources of the source tree, on the
// platform the environment names; the application is gone when it returns.
inline int RunWindowTests(int argc, char** argv) {
  QLocale::setDefault(QLocale::c());
  OSNFIleTypes::_Initialize();
  App app(argc, argv);
  Platform::SetResourceFolder(LUMA_RESOURCE_DIR);
  app.SetDocumentView([]() -> SessionView& { return MainWindow::Instance(); });
  app.Event_Open();
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
