// The window's one way in: its commands, how each meets the open detail window
// and a value typed in the cell editor, and the menu shortcuts that reach their
// commands wherever the focus stands in the window.
#include "grid/CustomCell.h"
#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"

#include <QAction>
#include <QKeyEvent>

const std::vector<MainWindow::Command>& MainWindow::Commands() {
  using T = TypedValue;
  static const std::vector<Command> commands = {
      // What writes, closes or replaces the whole session, and what writes cells
      // over the edited one, takes what the user typed along.
      {"FileNew", T::Commit, [](MainWindow& w) { return w.FileNew_Action(); }},
      {"FileOpen", T::Commit, [](MainWindow& w) { return w.FileOpen_Action(); }},
      {"FileSave", T::Commit, [](MainWindow& w) { return w.FileSave_Action(); }},
      {"FileQuit", T::Commit, [](MainWindow& w) { return w.FileQuit_Action(); }},
      // The close request, and a file opened from the desktop or the device browser.
      {"CheckNeedSave", T::Commit, [](MainWindow& w) { return w.AskToSaveChanges(); }},
      {"EditPaste", T::Commit, [](MainWindow& w) { return w.EditPaste_Action(); }},
      {"SessTime", T::Commit, nullptr},
      // Undo puts other rows under the editor; Add, Delete and Split move rows or
      // take them away: what was typed would land in another segment.
      {"EditUndo", T::Cancel, [](MainWindow& w) { return w.EditUndo_Action(); }},
      {"EditAdd", T::Cancel, [](MainWindow& w) { return w.EditAdd_Action(); }},
      {"AddButton", T::Cancel, [](MainWindow& w) { w.AddButton_Action(); return true; }},
      {"EditClear", T::Cancel, [](MainWindow& w) { return w.EditClear_Action(); }},
      {"ClearButton", T::Cancel, [](MainWindow& w) { w.ClearButton_Action(); return true; }},
      {"SplitButton", T::Cancel, [](MainWindow& w) { w.SplitButton_Action(); return true; }},
      // A rebuild into another version or colour mode closes the editor unread
      // (osnSession::Update); a colour set leaves it open.
      {"OSNVerPopup", T::Leave, [](MainWindow& w) { w.OSNVerPopup_Change(); return true; }},
      {"CCMPopup", T::Leave, [](MainWindow& w) { w.CCMPopup_Change(); return true; }},
      {"GCSPopup", T::Leave, [](MainWindow& w) { w.GCSPopup_Change(); return true; }},
      // The table's own edits commit and open the editor themselves.
      {"SessionTable", T::Leave, nullptr},
      {"ToolsBrowser", T::Leave, [](MainWindow& w) { return w.ToolsBrowser_Action(); }},
      {"ToolsUpdate", T::Leave, [](MainWindow& w) { return w.ToolsUpdate_Action(); }},
  };
  return commands;
}

bool MainWindow::Run(const QString& name) {
  for (const Command& c : Commands()) {
    if (name != QLatin1String(c.name)) continue;
    Settle(c.typed);
    return c.run ? c.run(*this) : true;
  }
  return false;
}

void MainWindow::Settle(TypedValue typed) {
  CustomListBox* table = SessionTable();
  // The window's commit rebuilds the session, which drops the cells selected for
  // the open edit; they stay selected for it.
  const std::vector<SelectedCell> cells = table->SelectedCells;
  CloseDetailWindow();
  table->SelectedCells = cells;
  switch (typed) {
    case TypedValue::Commit: table->CC->Deactivate(); break;
    case TypedValue::Cancel: table->CC->Cancel(); break;
    case TypedValue::Leave: break;
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  // A text field claims the keys of its own editing (Ctrl+Z, Ctrl+V, ...) before
  // the menu's shortcuts are looked up; in this window the menu's command wins.
  if (e->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    const QKeySequence keys(static_cast<QKeyEvent*>(e)->keyCombination());
    for (const Command& c : Commands()) {
      QAction* item = MenuItem(c.name);
      if (!item || item->shortcut() != keys) continue;
      // The item's state as a menu about to open would show it.
      EnableItems();
      if (!item->isEnabled()) break;
      e->ignore();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}
