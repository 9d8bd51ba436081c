// Flashwell, the firmware updater: one wizard window; closing it ends the program.
// Command-line arguments are not read. A second start brings the running wizard
// to the front instead of opening another one on the same device.
#include "updater/App.h"
#include "updater/FileTypes1.h"
#include "updater/SingleInstance.h"
#include "updater/Window1.h"

int main(int argc, char** argv) {
  Flashwell::FileTypes1::_Initialize();
  Flashwell::App app(argc, argv);
  Flashwell::SingleInstance single(Flashwell::SingleInstance::DefaultKey());
  if (!single.Claim()) return 0;
  app.Event_Open();
  if (Flashwell::Window1* window = Flashwell::Window1::Instance()) {
    QObject::connect(&single, &Flashwell::SingleInstance::Activated, window, [window] {
      window->showNormal();
      window->raise();
      window->activateWindow();
    });
  }
  return app.exec();
}
