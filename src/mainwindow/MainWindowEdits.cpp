// Segment edits started from the main window: paste, add, delete, split and undo.
// Each changes table texts or rows only and ends in one rebuild of the session.
#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "session/Globals.h"
#include "session/ValueText.h"
#include "session/osnSession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QRegularExpression>
#include <algorithm>

namespace {
// Clipboard lines end at CR, LF or CR LF; a line end at the very end closes the
// last line rather than starting an empty one.
QStringList ClipboardLines(const QString& text) {
  static const QRegularExpression lineEnd("\r\n|\r|\n");
  QStringList lines = text.split(lineEnd);
  if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
  return lines;
}
}  // namespace

bool MainWindow::EditPaste_Action() {
  CustomListBox* table = SessionTable();
  const int first = table->ListIndex();
  if (first < 0 || !SessionEditable()) return false;
  const QStringList lines = ClipboardLines(QGuiApplication::clipboard()->text());
  // Rows from the selected one on, never past the last: surplus lines are dropped.
  const int last = std::min<qsizetype>(first + lines.size(), table->ListCount()) - 1;
  for (int row = first; row <= last; ++row) {
    const QStringList fields = lines[row - first].split(u'\t');
    const int columns = std::min<qsizetype>(fields.size(), table->ColumnCount());
    for (int c = 0; c < columns; ++c) table->SetCell(row, c, fields[c]);
  }
  // The first segment starts at 0, in whichever column shows the time.
  const int timeColumn = table->FindColByField(SegTime);
  if (table->ListCount() > 0 && timeColumn >= 0) table->SetCell(0, timeColumn, ValueText::FormatHundredths(0));
  osnSession::CommitEdit(*this, osnSession::Diffs::Show);
  // What the session refused (an empty or out-of-range number, an unknown name)
  // must not stay in the table: the pasted rows show what is stored.
  table->ShowStoredTexts(first, last);
  EnableItems();
  return true;
}

bool MainWindow::EditClear_Action() {
  ClearRows();
  return true;
}

void MainWindow::ClearButton_Action() { ClearRows(); }

void MainWindow::ClearRows() {
  if (!SessionEditable()) return;
  CustomListBox* table = SessionTable();
  std::vector<int> rows;
  for (int row = 0; row < table->ListCount(); ++row)
    if (table->Selected(row)) rows.push_back(row);
  table->SetListIndex(-1);
  // From the bottom up, a run of neighbouring rows at a time, so the indexes
  // still to come keep their places.
  for (size_t end = rows.size(); end > 0;) {
    size_t begin = end - 1;
    while (begin > 0 && rows[begin - 1] + 1 == rows[begin]) --begin;
    table->TableModel().RemoveRows(rows[begin], static_cast<int>(end - begin));
    end = begin;
  }
  osnSession::CommitEdit(*this, osnSession::Diffs::Hide);
  EnableItems();
}

bool MainWindow::EditAdd_Action() {
  AddRows();
  return true;
}

void MainWindow::AddButton_Action() { AddRows(); }

void MainWindow::AddRows() {
  if (!SessionEditable()) return;
  CustomListBox* table = SessionTable();
  if (!table->RoomForRows(1)) return;
  table->setFocus();
  const int count = table->ListCount();
  if (count > 0) {
    // A copy of the last row: the texts of every column, and its stored values.
    table->InsertCopyOfRow(count, count - 1);
  } else {
    // Nothing to copy: a segment whose fields are all 0.
    QStringList texts(QString{});
    for (int c = 1; c < static_cast<int>(table->ColumnSettings.size()); ++c) {
      const int field = table->ColumnSettings[static_cast<size_t>(c)].Field;
      texts << (field >= 0 && field < 20 ? osnSegment::TextOf(static_cast<quint8>(field), 0) : QString());
    }
    table->AddRow(texts);
  }
  osnSession::CommitEdit(*this, osnSession::Diffs::Keep);
  table->SetListIndex(table->ListCount() - 1);
  EnableItems();
}

void MainWindow::SplitButton_Action() {
  CustomListBox* table = SessionTable();
  const SessionPtr session = Globals::CurSession;
  if (table->SelCount() < 1 || !SessionEditable()) return;
  // Each split adds a row: all of them must fit, or none is made.
  int splits = 0;
  for (int row = 1; row < table->ListCount(); ++row) splits += table->Selected(row) ? 1 : 0;
  if (splits > 0 && !table->RoomForRows(splits)) return;
  // Row 0 is never split. Each split inserts its first half at the row's index
  // and leaves the deselected second half below it, which the scan then passes.
  std::vector<int> halves;
  // The selection changes at every step; its listeners hear of it once, at the end.
  QSignalBlocker quiet(table);
  for (int row = 1; row < table->ListCount(); ++row) {
    if (!table->Selected(row)) continue;
    table->SetSelected(row, false);
    session->SplitSegment(row, *this);
    halves.push_back(row);
    halves.push_back(row + 1);
  }
  if (halves.empty()) return;
  osnSession::CommitEdit(*this, osnSession::Diffs::Show);
  for (int row : halves) table->SetSelected(row, true);
  quiet.unblock();
  emit table->Change();
  table->setFocus();
  // The rows just inserted must be laid out before the scroll range admits them.
  table->doItemsLayout();
  table->scrollTo(table->TableModel().index(halves.front(), 0), QAbstractItemView::PositionAtTop);
}

bool MainWindow::EditUndo_Action() {
  osnSession::Undo(*this);
  EnableItems();
  return true;
}

void MainWindow::MainPanel_Change() { UpdateChart(); }
