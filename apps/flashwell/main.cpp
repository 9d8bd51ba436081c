// Flashwell, the firmware updater: one wizard window; closing it ends the program.
// Command-line arguments are not read.
#include "updater/App.h"
#include "updater/FileTypes1.h"
#include "updater/Window1.h"

int main(int argc, char** argv) {
  Flashwell::FileTypes1::_Initialize();
  Flashwell::App app(argc, argv);
  app.Event_Open();
  Flashwell::Window1::Instance();
  return app.exec();
}
