// Segment edits started from the main window: paste, add, delete, split and undo.
#include "mainwindow/MainWindow.h"
#include "session/osnSession.h"

void MainWindow::SplitButton_Action() {}
void MainWindow::AddButton_Action() {}
void MainWindow::ClearButton_Action() {}
bool MainWindow::EditPaste_Action() { return true; }
bool MainWindow::EditClear_Action() { return true; }
bool MainWindow::EditAdd_Action() { return true; }

bool MainWindow::EditUndo_Action() {
  osnSession::Undo(*this);
  return true;
}

void MainWindow::MainPanel_Change() { UpdateChart(); }
