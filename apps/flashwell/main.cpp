// Flashwell, the firmware updater: one wizard window; closing it ends the program (once
// a copy or an eject that runs has ended). Command-line arguments are not read. A second
// start brings the running wizard to the front instead of opening another one on the same
// device, or says that the running one does not answer.
#include "updater/App.h"
#include "updater/FileTypes1.h"
#include "updater/QtServices.h"
#include "updater/SingleInstance.h"
#include "updater/Window1.h"
#include "updater/core/Texts.h"

#include <QPointer>

int main(int argc, char** argv) {
  Flashwell::FileTypes1::_Initialize();
  Flashwell::App app(argc, argv);
  Flashwell::SingleInstance single(Flashwell::SingleInstance::DefaultKey());
  if (!single.Claim()) {
    if (single.Answered()) return 0;
    Flashwell::QtDialogs().Message(Flashwell::NotAnsweringMessage("\n"));
    return 1;
  }
  app.Event_Open();
  single.OnFront([window = QPointer<Flashwell::Window1>(Flashwell::Window1::Instance())] {
    if (!window) return false;
    window->ToFront();
    return true;
  });
  return app.exec();
}
