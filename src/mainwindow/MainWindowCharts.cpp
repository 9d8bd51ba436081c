// The segment chart and the session chart.
#include "mainwindow/MainWindow.h"

void MainWindow::UpdateChart() {}
