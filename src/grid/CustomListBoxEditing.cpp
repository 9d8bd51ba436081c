// The session table's editing: cell clicks, the multi-cell selection, and the
// placement of the in-cell editor while the grid scrolls.
#include "grid/CustomCell.h"
#include "grid/CustomListBox.h"
#include "platform/Beep.h"
#include "platform/DebugLog.h"
#include "session/Globals.h"
#include "session/osnSession.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

void CustomListBox::StartEditingCell(int row, int column) {
  if (!CanEditColumn(column)) return;
  BeforeEdit();
  FollowDecimalPoint();
  CurrentRow = row;
  CurrentColumn = column;
  CC->Activate();
}

int CustomListBox::ScrollPosition() const { return verticalScrollBar()->value(); }
void CustomListBox::SetScrollPosition(int row) { verticalScrollBar()->setValue(row); }
int CustomListBox::ScrollPositionX() const { return horizontalScrollBar()->value(); }
void CustomListBox::SetScrollPositionX(int pixels) { horizontalScrollBar()->setValue(pixels); }
int CustomListBox::HeaderHeight() const { return horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0; }

int CustomListBox::GetColumnLeft() const {
  int x = -ScrollPositionX();
  for (int c = 0; c < CurrentColumn; ++c) x += WidthActual(c);
  return x;
}

int CustomListBox::GetRowTop() const { return rowViewportPosition(CurrentRow) - 2; }

int CustomListBox::RowFromXY(int x, int y) const {
  if (!viewport()->rect().contains(x, y)) return -1;
  return rowAt(y);
}

int CustomListBox::ColumnFromXY(int x, int y) const {
  if (x < 0 || x >= viewport()->width() || y >= viewport()->height()) return -1;
  return columnAt(x);
}

void CustomListBox::AutoScroll() {
  const int rowTop = GetRowTop();
  const int colLeft = GetColumnLeft();
  int w = 0;
  for (int c = std::max(CurrentColumn, 0); c < ColumnCount() && w == 0; ++c) w = WidthActual(c);
  // Probe points, taken once: y1 lies in the row above the edited one (in the
  // heading row when the edited row is the first visible one), y2 in the row
  // below it; x1 ten pixels left of the edited column, x2 ten pixels short of the
  // right edge of the column after it.
  const int y1 = rowTop + 10 - HeaderHeight();
  const int y2 = y1 + 2 * DefaultRowHeight();
  const int x1 = colLeft - 10;
  const int x2 = x1 + 2 * w;
  const int columnWidth = WidthActual(CurrentColumn);
  if (RowFromXY(10, y1) < 0) SetScrollPosition(ScrollPosition() - 1);
  if (RowFromXY(10, y2) < 0) SetScrollPosition(ScrollPosition() + 1);
  if (ColumnFromXY(x1, 0) < 0) SetScrollPositionX(ScrollPositionX() - columnWidth);
  if (ColumnFromXY(x2, 0) < 0) SetScrollPositionX(ScrollPositionX() + columnWidth);
}

void CustomListBox::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (dy != 0) Scrolled();
  if (dx != 0) ScrolledX();
}

void CustomListBox::updateGeometries() {
  QTableView::updateGeometries();
  // Every new layout of the rows and columns passes here: a new size of the table or
  // of its rows and columns, a scroll bar shown or hidden. Each may move the rows
  // without a scroll (on the last page the rows lie flush with the bottom edge):
  // the open editor goes where its cell is now.
  if (!CC || CurrentRow < 0) return;
  CC->move(GetColumnLeft(), GetRowTop());
  KeepEditorInView();
}

bool CustomListBox::EditorInView() const {
  // Its cell decides, not the editor's frame, which sits two pixels above the
  // row: the editor of the first visible row stays, at any text size. A row whose
  // top has gone above the grid's top takes it away; near the right edge it goes
  // ten pixels early.
  return CurrentRow >= 0 && rowViewportPosition(CurrentRow) >= 0 && CC->x() > 0 &&
         CC->x() + CC->width() < viewport()->width() - 10;
}

void CustomListBox::Scrolled() {
  if (CurrentRow < 0) return;
  CC->move(CC->x(), GetRowTop());
  KeepEditorInView();
}

void CustomListBox::ScrolledX() {
  if (CurrentRow < 0) return;
  CC->move(GetColumnLeft(), CC->y());
  KeepEditorInView();
}

void CustomListBox::KeepEditorInView() {
  if (!EditorInView())
    CC->hide();
  else if (!CC->isVisible())
    CC->Show();
}

bool CustomListBox::Event_CellClick(int row, int column, int, int, Qt::KeyboardModifiers modifiers) {
  Platform::DebugLog("Cell (" + QString::number(row) + "," + QString::number(column) +
                     ") Clicked, Value = " + Cell(row, column));
  const bool command = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool editing = CurrentRow >= 0;
  if (column < 1 || !(command || shift) || !editing) {
    // A plain click commits the edit in progress, also one a scroll has hidden.
    if (editing) {
      BeforeEdit();
      CC->Deactivate();
    }
    if (column < 1) return false;
    if (!CanEditColumn(column)) return false;
    SetListIndex(-1);
    // The first segment's time is always 0: wherever the time column has been
    // dragged, its row 0 opens no editor.
    const bool timeColumn = column < static_cast<int>(ColumnSettings.size()) &&
                            ColumnSettings[static_cast<size_t>(column)].Field == SegTime;
    if (row < 1 && timeColumn) return true;
    StartEditingCell(row, column);
    return true;
  }
  if (column != CurrentColumn || row == CurrentRow) {
    Platform::Beep();
  } else if (shift) {
    SelectedCells.clear();
    for (int i = std::min(CurrentRow, row); i <= std::max(CurrentRow, row); ++i) {
      SelectedCells.emplace_back(i, column);
      update(model()->index(i, column));
    }
  } else {
    SelectedCells.emplace_back(row, column);
    update(model()->index(row, column));
  }
  if (CC->isVisible()) CC->Show();
  return true;
}

void CustomListBox::BeforeEdit() {
  const std::vector<SelectedCell> cells = SelectedCells;
  emit EditStarting();
  SelectedCells = cells;
}

bool CustomListBox::IsCellSelected(int row, int column) const {
  for (const SelectedCell& cell : SelectedCells)
    if (cell.row == row && cell.column == column) return true;
  return false;
}

void CustomListBox::Event_DoubleClick() { emit DoubleClickedRow(ListIndex()); }

void CustomListBox::mousePressEvent(QMouseEvent* e) {
  clickTaken_ = false;
  const QPoint at = e->position().toPoint();
  const int row = rowAt(at.y());
  const int column = columnAt(at.x());
  Event_MouseDown(at.x(), at.y() + HeaderHeight());
  if (e->button() == Qt::LeftButton && row >= 0 && column >= 0 &&
      Event_CellClick(row, column, at.x(), at.y(), e->modifiers())) {
    clickTaken_ = true;
    e->accept();
    return;
  }
  if (RowDragPress(e, row, column)) return;
  QTableView::mousePressEvent(e);
}

void CustomListBox::mouseMoveEvent(QMouseEvent* e) {
  // A consumed click is no start of a row selection by dragging.
  if (clickTaken_) {
    e->accept();
    return;
  }
  if (RowDragMove(e)) return;
  QTableView::mouseMoveEvent(e);
}

void CustomListBox::mouseReleaseEvent(QMouseEvent* e) {
  if (clickTaken_) {
    clickTaken_ = false;
    e->accept();
    return;
  }
  if (RowDragRelease(e)) return;
  QTableView::mouseReleaseEvent(e);
}

void CustomListBox::mouseDoubleClickEvent(QMouseEvent* e) {
  Event_DoubleClick();
  e->accept();
}
