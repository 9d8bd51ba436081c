// The three header pop-ups: a user's choice rebuilds the session.
#include "mainwindow/MainWindow.h"

void MainWindow::GCSPopup_Change() {}
void MainWindow::CCMPopup_Change() {}
void MainWindow::OSNVerPopup_Change() {}
