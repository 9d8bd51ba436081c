// The table's text-size control, shown over the version label.
#include "mainwindow/MainWindow.h"

void MainWindow::VersionLabel_MouseEnter() {}
void MainWindow::VersionLabel_MouseExit() {}
void MainWindow::TextSizeUpDown_Down() {}
void MainWindow::TextSizeUpDown_Up() {}
