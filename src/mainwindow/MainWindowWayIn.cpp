// The window's one way in: its commands, how each meets the open detail window
// and a value typed in the cell editor, and the menu shortcuts that reach their
// commands wherever the focus stands in the window.
#include "grid/CustomCell.h"
#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "segwindow/SegWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {
// Whether the entries name every command once, in the order of their names.
template <class Entry, size_t N>
constexpr bool EachCommandOnceInOrder(const Entry (&entries)[N]) {
  if (N != static_cast<size_t>(MainWindow::Cmd::Count)) return false;
  for (size_t i = 0; i < N; ++i)
    if (entries[i].id != static_cast<MainWindow::Cmd>(i)) return false;
  return true;
}
}  // namespace

std::span<const MainWindow::Command> MainWindow::Commands() {
  using T = TypedValue;
  using C = Cmd;
  static constexpr Command commands[] = {
      // What writes, closes or replaces the whole session, and what writes cells
      // over the edited one, takes what the user typed along.
      {C::FileNew, "FileNew", T::Commit, [](MainWindow& w) { w.FileNew_Action(); }},
      {C::FileOpen, "FileOpen", T::Commit, [](MainWindow& w) { w.FileOpen_Action(); }},
      {C::FileSave, "FileSave", T::Commit, [](MainWindow& w) { w.FileSave_Action(); }},
      {C::FileQuit, "FileQuit", T::Commit, [](MainWindow& w) { w.FileQuit_Action(); }},
      // The close request, and a file opened from the desktop or the device browser:
      // CheckNeedSave asks once the way in has met the window's edits.
      {C::CheckNeedSave, "CheckNeedSave", T::Commit, nullptr},
      {C::EditPaste, "EditPaste", T::Commit, [](MainWindow& w) { w.EditPaste_Action(); }},
      {C::SessTime, "SessTime", T::Commit, nullptr},
      // Undo puts other rows under the editor; Add, Delete and Split move rows or
      // take them away: what was typed would land in another segment.
      {C::EditUndo, "EditUndo", T::Cancel, [](MainWindow& w) { w.EditUndo_Action(); }},
      {C::EditAdd, "EditAdd", T::Cancel, [](MainWindow& w) { w.EditAdd_Action(); }},
      {C::AddButton, "AddButton", T::Cancel, [](MainWindow& w) { w.AddButton_Action(); }},
      {C::EditClear, "EditClear", T::Cancel, [](MainWindow& w) { w.EditClear_Action(); }},
      {C::ClearButton, "ClearButton", T::Cancel, [](MainWindow& w) { w.ClearButton_Action(); }},
      {C::SplitButton, "SplitButton", T::Cancel, [](MainWindow& w) { w.SplitButton_Action(); }},
      // A rebuild into another version or colour mode closes the editor unread
      // (osnSession::Update); a colour set leaves it open.
      {C::OSNVerPopup, "OSNVerPopup", T::Leave, [](MainWindow& w) { w.OSNVerPopup_Change(); }},
      {C::CCMPopup, "CCMPopup", T::Leave, [](MainWindow& w) { w.CCMPopup_Change(); }},
      {C::GCSPopup, "GCSPopup", T::Leave, [](MainWindow& w) { w.GCSPopup_Change(); }},
      // The table's own edits commit and open the editor themselves.
      {C::SessionTable, "SessionTable", T::Leave, nullptr},
      {C::ToolsBrowser, "ToolsBrowser", T::Leave, [](MainWindow& w) { w.ToolsBrowser_Action(); }},
      {C::ToolsUpdate, "ToolsUpdate", T::Leave, [](MainWindow& w) { w.ToolsUpdate_Action(); }},
      // The repair lowers the segment count of the session it saves: the rows of
      // the table are no longer the session's, and a commit of the editor or the
      // detail window would rebuild the image from them (padding the segments the
      // file lacks). It passes here before it changes anything, then saves and quits
      // itself (only modal boxes follow, so nothing is edited meanwhile).
      {C::Repair, "Repair", T::Discard, nullptr},
  };
  static_assert(EachCommandOnceInOrder(commands), "the way in has one entry for each command, in their order");
  return commands;
}

void MainWindow::Run(Cmd command) {
  const Command& c = Commands()[static_cast<size_t>(command)];
  Settle(c.typed);
  if (c.run) c.run(*this);
}

osnSessionRepair::Hooks MainWindow::RepairHooks() {
  return {
      [] {
        if (Exists()) Instance().Run(Cmd::Repair);
      },
      [] { return Instance().Save(); },
      [](int code) { QCoreApplication::exit(code); },
  };
}

void MainWindow::Settle(TypedValue typed) {
  CustomListBox* table = SessionTable();
  // The window's commit rebuilds the session, which drops the cells selected for
  // the open edit; they stay selected for it.
  const std::vector<SelectedCell> cells = table->SelectedCells;
  if (typed == TypedValue::Discard)
    SegWindow::DiscardIfOpen();
  else
    CloseDetailWindow();
  table->SelectedCells = cells;
  switch (typed) {
    case TypedValue::Commit: table->CC->Deactivate(); break;
    case TypedValue::Cancel:
    case TypedValue::Discard: table->CC->Cancel(); break;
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
