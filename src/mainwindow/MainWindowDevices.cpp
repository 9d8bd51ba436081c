// The device watch.
#include "mainwindow/MainWindow.h"

void MainWindow::CheckForOrivenTimer_Action() {}
bool MainWindow::DeviceVolumesKnown() const { return false; }
