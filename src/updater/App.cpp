/*
 * Sets Flashwell's application name and version, and quits when the last window closes.
 */
#include "updater/App.h"

namespace Flashwell {

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("flashwell");
  setApplicationVersion(Version());
}

void App::Event_Open() { setQuitOnLastWindowClosed(true); }

}  // namespace Flashwell
