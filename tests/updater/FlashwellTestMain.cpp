// main() for Flashwell's window tests: its application object and file types.
#include "updater/App.h"
#include "updater/FileTypes1.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  Flashwell::FileTypes1::_Initialize();
  Flashwell::App app(argc, argv);
  app.Event_Open();
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
