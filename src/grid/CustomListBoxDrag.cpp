// The session table's dragging: field columns by their headings (a view-only
// reorder of the columns), and rows by their segment numbers (one rebuild of the
// session per drop).
//
// A row drag starts with a press on a row's segment number (column 0) and a move
// beyond the drag distance: a press on a field cell opens the in-cell editor
// instead. The rows selected at that moment are dragged; a press on a row that is
// already selected keeps the selection, so several rows can be dragged together.
// Alt or Ctrl held at the drop copies.
#include "grid/CustomCell.h"
#include "grid/CustomListBox.h"
#include "session/Globals.h"
#include "session/osnSession.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

bool CustomListBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched != horizontalHeader()->viewport()) return QTableView::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton) {
        const QPoint at = m->position().toPoint();
        headingHeld_ = Event_MouseDown(at.x(), at.y());
      }
      return true;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      const QPoint at = m->position().toPoint();
      if (headingHeld_ && (m->buttons() & Qt::LeftButton))
        Event_MouseDrag(at.x(), at.y());
      else
        Event_MouseMove(at.x(), at.y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (headingHeld_ && m->button() == Qt::LeftButton) {
        headingHeld_ = false;
        const QPoint at = m->position().toPoint();
        Event_MouseUp(at.x(), at.y());
      }
      return true;
    }
    case QEvent::Leave:
      if (!headingHeld_) Event_MouseExit();
      return false;
    default:
      return QTableView::eventFilter(watched, event);
  }
}

int CustomListBox::ColumnUnder(int x) const {
  if (x < 0 || x >= viewport()->width()) return -1;
  return horizontalHeader()->logicalIndexAt(x);
}

bool CustomListBox::Event_MouseDown(int x, int y) {
  DragCol = ColumnUnder(x);
  if (y >= HeaderHeight()) return false;
  SetListIndex(-1);
  return true;
}

void CustomListBox::Event_MouseMove(int x, int y) {
  const int column0Right = horizontalHeader()->sectionViewportPosition(0) + WidthActual(0);
  SetHeadingCursor(y >= 2 && y < HeaderHeight() && x > column0Right ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void CustomListBox::Event_MouseDrag(int x, int) {
  DropCol = ColumnUnder(x);
  if (DropCol < 1 || DragCol < 1) return;
  CC->Cancel();
  SetHeadingCursor(Qt::ClosedHandCursor);
  ReDraw();
  // The centre and x are both measured in the scrolled coordinates of the headings.
  const int centre = GetColumnCenter(DropCol);
  const bool passed = (DropCol < DragCol && x < centre) || (DropCol > DragCol && x > centre);
  if (passed) SwapColumns(DragCol, DropCol);
}

void CustomListBox::Event_MouseUp(int, int) {
  SetHeadingCursor(Qt::ArrowCursor);
  ReDraw();
}

void CustomListBox::Event_MouseExit() { SetHeadingCursor(Qt::ArrowCursor); }

int CustomListBox::GetColumnCenter(int column) const {
  return horizontalHeader()->sectionViewportPosition(column) + WidthActual(column) / 2;
}

void CustomListBox::SwapColumns(int a, int b) {
  ExchangeColumns(a, b);
  DragCol = b;
}

void CustomListBox::ExchangeColumns(int a, int b) {
  std::swap(ColumnSettings[static_cast<size_t>(a)], ColumnSettings[static_cast<size_t>(b)]);
  Model.SwapColumns(a, b);
  ColumnSettings[static_cast<size_t>(a)].UpdateColumn(*this, a);
  ColumnSettings[static_cast<size_t>(b)].UpdateColumn(*this, b);
}

void CustomListBox::ArrangeColumns(int count) {
  const auto all = static_cast<size_t>(SessionTableModel::kMaxColumns);
  if (ColumnSettings.size() != all || userOrder_.size() != all) return;
  // The shown columns may have been dragged: they take, in their screen order,
  // the places the shown fields hold in the user's order.
  const auto shown = static_cast<size_t>(std::clamp(ColumnCount(), 0, SessionTableModel::kMaxColumns));
  std::array<bool, SessionTableModel::kMaxColumns> isShown{};
  const auto slot = [all](int field) { return static_cast<size_t>(std::clamp(field + 1, 0, static_cast<int>(all) - 1)); };
  for (size_t c = 0; c < shown; ++c) isShown[slot(ColumnSettings[c].Field)] = true;
  size_t next = 0;
  for (int& field : userOrder_)
    if (isShown[slot(field)] && next < shown) field = ColumnSettings[next++].Field;
  // Columns 0 to count - 1 show the segment number and fields 0 to count - 2.
  std::vector<int> wanted = userOrder_;
  std::stable_partition(wanted.begin(), wanted.end(), [count](int field) { return field < count - 1; });
  for (size_t c = 0; c < all; ++c) {
    size_t from = c;
    while (from < all && ColumnSettings[from].Field != wanted[c]) ++from;
    if (from < all && from != c) ExchangeColumns(static_cast<int>(c), static_cast<int>(from));
  }
}

void CustomListBox::SetHeadingCursor(Qt::CursorShape shape) {
  QWidget* headings = horizontalHeader()->viewport();
  if (headings->cursor().shape() != shape) headings->setCursor(shape);
}

Qt::CursorShape CustomListBox::HeadingCursor() const { return horizontalHeader()->viewport()->cursor().shape(); }

bool CustomListBox::HeadingDragging() const { return HeadingCursor() == Qt::ClosedHandCursor; }

bool CustomListBox::RowDragPress(QMouseEvent* e, int row, int column) {
  rowDragArmed_ = false;
  rowDragging_ = false;
  rowPressOnSelected_ = -1;
  if (e->button() != Qt::LeftButton || row < 0 || column != 0) return false;
  // Rows of a session shown for viewing only stay where they are.
  const SessionPtr& session = Globals::CurSession;
  if (!session || !session->LayoutKnown()) return false;
  rowDragArmed_ = true;
  rowDragStart_ = e->position().toPoint();
  if (e->modifiers() != Qt::NoModifier || !Selected(row)) return false;
  // Keep the selection for the drag; a release without a drag selects this row alone.
  rowPressOnSelected_ = row;
  e->accept();
  return true;
}

bool CustomListBox::RowDragMove(QMouseEvent* e) {
  if (!rowDragArmed_) return false;
  if (!(e->buttons() & Qt::LeftButton)) {
    rowDragArmed_ = false;
    return false;
  }
  const QPoint at = e->position().toPoint();
  if (!rowDragging_) {
    if ((at - rowDragStart_).manhattanLength() < QApplication::startDragDistance() || SelCount() == 0) return true;
    rowDragging_ = true;
    viewport()->setCursor(Qt::ClosedHandCursor);
  }
  if (at.y() < 0)
    SetScrollPosition(ScrollPosition() - 1);
  else if (at.y() >= viewport()->height())
    SetScrollPosition(ScrollPosition() + 1);
  dropRow_ = DropRowAt(at.y());
  viewport()->update();
  e->accept();
  return true;
}

bool CustomListBox::RowDragRelease(QMouseEvent* e) {
  const bool dragging = rowDragging_;
  const int pressed = rowPressOnSelected_;
  rowDragArmed_ = false;
  rowDragging_ = false;
  rowPressOnSelected_ = -1;
  if (dragging) {
    viewport()->unsetCursor();
    const int before = DropRowAt(e->position().toPoint().y());
    dropRow_ = -1;
    BeforeEdit();
    // A drop refused (copies beyond the segment limit) moves nothing and rebuilds nothing.
    if (!Event_DragReorderRows(before, -1, e->modifiers())) {
      std::vector<int> rows;
      for (int i = 0; i < ListCount(); ++i)
        if (Selected(i)) rows.push_back(i);
      const int first = Model.MoveRows(rows, before);
      for (int k = 0; k < static_cast<int>(rows.size()); ++k) SetSelected(first + k, true);
      DragReorderRowsComplete();
    }
    viewport()->update();
  } else if (pressed >= 0) {
    SetListIndex(pressed);
  } else {
    return false;
  }
  e->accept();
  return true;
}

int CustomListBox::DropRowAt(int y) const {
  if (ListCount() == 0) return 0;
  if (y < 0) return std::max(rowAt(0), 0);
  const int r = rowAt(y);
  if (r < 0) return ListCount();
  return y >= rowViewportPosition(r) + rowHeight(r) / 2 ? r + 1 : r;
}

bool CustomListBox::Event_DragReorderRows(int, int, Qt::KeyboardModifiers modifiers) {
  SelectedRows.clear();
  SelectedRowTexts.clear();
  SelectedRowSources.clear();
  if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) {
    // Copies that would not fit in the session: the drop does nothing at all.
    if (!RoomForRows(SelCount())) return true;
    for (int i = 0; i < ListCount(); ++i) {
      if (!Selected(i)) continue;
      SelectedRows.push_back(i);
      SelectedRowTexts.push_back(Model.Row(i));
      SelectedRowSources.push_back(Model.Carried(i));
    }
  }
  return false;
}

void CustomListBox::DragReorderRowsComplete() {
  // Each copy goes back where its row stood, with the texts the row had when the
  // drop began and the stored values it carried, whatever the move did to the
  // rows around it.
  for (size_t i = 0; i < SelectedRows.size(); ++i) Model.InsertRow(SelectedRows[i], SelectedRowTexts[i], SelectedRowSources[i]);
  osnSession::CommitEdit(view_, osnSession::Diffs::Hide);
}
