// The device watch: every 100 ms the window's timer starts a pass of the watch
// unless one is under way; the Tools menu's browser item follows the list.
#include "mainwindow/DeviceWatch.h"
#include "mainwindow/MainWindow.h"
#include "session/Globals.h"

void MainWindow::CheckForOrivenTimer_Action() {
  if (!c_.CheckForOrivenThread) {
    c_.CheckForOrivenThread = new DeviceWatch(Platform::SystemVolumeSource(), Platform::SystemDiskInfo(), this);
    connect(c_.CheckForOrivenThread, &DeviceWatch::OrivenVolsChanged, this, &MainWindow::EnableItems);
  }
  c_.CheckForOrivenThread->CheckForOrivenTimer_Action();
}

bool MainWindow::DeviceVolumesKnown() const { return !Globals::OrivenVols.empty(); }
