// Segment edits started from the main window: header pop-ups, paste, add,
// delete, split and undo.
#include "mainwindow/MainWindow.h"

void MainWindow::GCSPopup_Change() {}
void MainWindow::CCMPopup_Change() {}
void MainWindow::OSNVerPopup_Change() {}
void MainWindow::SplitButton_Action() {}
void MainWindow::AddButton_Action() {}
void MainWindow::ClearButton_Action() {}
bool MainWindow::EditPaste_Action() { return true; }
bool MainWindow::EditClear_Action() { return true; }
bool MainWindow::EditUndo_Action() { return true; }
bool MainWindow::EditAdd_Action() { return true; }
void MainWindow::MainPanel_Change() { UpdateChart(); }
