#pragma once

#include "grid/CellLook.h"
#include "grid/ColumnSetting.h"
#include "grid/SessionTableModel.h"

#include <QStringList>
#include <QTableView>
#include <array>
#include <climits>
#include <vector>

class CustomCell;
class osnSession;

// The session table: one row per segment, column 0 the segment number, the other
// screen columns one segment field each, in the order of ColumnSettings. Its cell
// texts are the working copy of the session. It is made with the view the session
// is rebuilt from: its own edits (in-cell editor, row drag) and those of the
// controls that edit through it are committed to that view (osnSession::CommitEdit).
class CustomListBox : public QTableView {
  Q_OBJECT
 public:
  explicit CustomListBox(SessionView& view, QWidget* parent = nullptr);
  ~CustomListBox() override;

  // The view the table's edits are committed to.
  SessionView& View() const { return view_; }

  // Designed values, applied by the window's layout before Event_Open.
  void SetInitialHeadings(const QStringList& headings);
  void SetColumnWidths(const QString& widths);

  // Builds the column settings and the in-cell editor; run once, after the designed values.
  void Event_Open();

  // Shows the session's segments, one a row; rows of the current session carry
  // their segments (see SessionView::SourceOfRow).
  void FillTable(const osnSession& session);
  // Shows in rows first to last the current session's texts of the segments the
  // rows carry, in every field cell not written since (see SessionView).
  void ShowStoredTexts(int first = 0, int last = INT_MAX);
  // When the user's decimal separator is no longer the one the texts were written
  // with, shows the texts anew (ShowStoredTexts) before anything reads them; true
  // when it did. Run when the system says the number settings changed, and before
  // a rebuild, a split, an editor or the detail window reads the texts.
  bool FollowDecimalPoint();
  // Opens the in-cell editor on a field cell (column 1 or more) of an existing row.
  void StartEditingCell(int row, int column);
  int FindColByField(int field) const;
  void ReDraw();

  // Whether cells of screen column may be edited: the current session can be
  // laid out (one shown for viewing only cannot) and the column shows a field
  // its layout has. The in-cell editor opens nowhere else.
  bool CanEditColumn(int column) const;
  // Whether `added` more rows still fit in one session. When they do not, it
  // beeps and, the first time, tells the user why; the caller then does nothing.
  bool RoomForRows(int added);
  static const QString SegmentLimitMessage;

  // Rows and cells.
  int ListCount() const { return Model.rowCount(); }
  QString Cell(int row, int column) const { return Model.Cell(row, column); }
  void SetCell(int row, int column, const QString& text) { Model.SetCell(row, column, text); }
  void AddRow(const QStringList& texts);
  // A row of texts that carries nothing: every field of it is stored from its text.
  void InsertRow(int row, const QStringList& texts);
  // A copy of row like in front of row, carrying what row like carries; its
  // segment number stays empty until the rebuild numbers the rows.
  void InsertCopyOfRow(int row, int like);
  void RemoveRow(int row);
  void DeleteAllRows();
  SessionTableModel& TableModel() { return Model; }
  const SessionTableModel& TableModel() const { return Model; }

  // Columns.
  int ColumnCount() const { return Model.ColumnCount(); }
  // Shows columns 0 to count - 1: the segment number and the fields 0 to
  // count - 2, in the order the user gave them by dragging. The other columns
  // keep their place in that order for when they are shown again.
  void SetColumnCount(int count);
  // The width in pixels a column has now; 0 while it is hidden.
  int WidthActual(int column) const;
  void SetWidthActual(int column, int width);
  // Widths as designed, for the designed text size: a column shown with width w
  // is w pixels wide at 12 points and grows and shrinks with the text, never
  // narrower than its widest text and heading in the font in use. 0 hides it.
  int DesignedWidth(int column) const;
  void SetDesignedWidth(int column, int width);
  QString Heading(int column) const { return Model.Heading(column); }
  void SetHeading(int column, const QString& text) { Model.SetHeading(column, text); }
  Qt::Alignment ColumnAlignment(int column) const { return Model.Alignment(column); }
  void SetColumnAlignment(int column, Qt::Alignment a) { Model.SetAlignment(column, a); }
  int ColumnAlignmentOffset(int column) const { return Model.AlignmentOffset(column); }
  void SetColumnAlignmentOffset(int column, int offset) { Model.SetAlignmentOffset(column, offset); }

  // Row selection.
  int ListIndex() const;
  void SetListIndex(int row);
  bool Selected(int row) const;
  void SetSelected(int row, bool selected);
  int SelCount() const;

  // Scrolling: the first visible row, and the horizontal offset in pixels.
  int ScrollPosition() const;
  void SetScrollPosition(int row);
  int ScrollPositionX() const;
  void SetScrollPositionX(int pixels);
  int HeaderHeight() const;
  // Height of the rows: 20 pixels at the designed text size, scaled with the
  // text, and never less than the font in use needs.
  int DefaultRowHeight() const;

  // Where the in-cell editor goes, in the coordinates of the viewport it lives
  // in: the left edge of the current column, and two pixels above the current row.
  int GetColumnLeft() const;
  int GetRowTop() const;
  // Scrolls by at most a row up or down and a column width left or right, so
  // that the neighbours of the edited cell come into view.
  void AutoScroll();

  // A click on a cell: commits the open edit and opens the editor on the cell, or,
  // with Ctrl or Shift during an edit, adds cells of the edited column to the
  // multi-cell selection. False leaves the click to the row selection.
  bool Event_CellClick(int row, int column, int x, int y, Qt::KeyboardModifiers modifiers);
  // Raises EditStarting; the cells selected for the open edit stay selected
  // whatever the commits it leads to rebuild.
  void BeforeEdit();
  bool IsCellSelected(int row, int column) const;
  void Event_DoubleClick();

  // Painting: how the cell at (row, column) looks now. Rows at or beyond ListCount
  // are the empty area below the last row. Reads only this cell's facts: its
  // selection, the heading drag, its waveform in the current session and, while
  // ShowDiffs is set, its field in the newest undo snapshot.
  CellLook::Look LookOfCell(int row, int column) const;

  // Column dragging by the headings: the closed hand shows over the headings
  // while a field column is being dragged; the open hand over a heading that can
  // be picked up.
  bool HeadingDragging() const;
  Qt::CursorShape HeadingCursor() const;

  // A drop of dragged rows before row newPosition (ListCount: at the end). With
  // Alt or Ctrl held the rows are copied: they still move, and a copy of each is
  // put back where it stood. False lets the move happen; true refuses the drop,
  // when the copies would not fit in the session.
  bool Event_DragReorderRows(int newPosition, int parentRow, Qt::KeyboardModifiers modifiers);

  // Text size in points of the designed screen, where a point is one pixel. The
  // shown columns, the rows, the headings and an open editor follow it at once.
  qreal TextSize() const { return textSize_; }
  void SetTextSize(qreal points);
  // The text size for which the column widths and the row height are designed.
  static constexpr qreal kDesignedTextSize = 12;
  static constexpr int kDesignedRowHeight = 20;
  // Room the cell painter leaves between a text and the cell edge it is aligned to.
  static constexpr int kCellTextMargin = 3;

  std::vector<ColumnSetting> ColumnSettings;
  std::vector<SelectedCell> SelectedCells;
  CustomCell* CC = nullptr;
  bool ShowDiffs = false;
  int CurrentRow = 0;
  int CurrentColumn = 0;
  int DragCol = 0;

 signals:
  // The row selection changed.
  void Change();
  // A double-click in the list, with the selected row (-1 for none): the road to
  // the segment detail window.
  void DoubleClickedRow(int row);
  // The user starts an edit of the table (opens or commits the in-cell editor,
  // drops dragged rows) before anything of it is written: what edits the session
  // elsewhere commits first. Raised by BeforeEdit.
  void EditStarting();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* e) override;
  // A change of the user's number settings shows the texts anew; an open editor
  // is opened again on its cell, what was typed in the old form dropped.
  void changeEvent(QEvent* e) override;
  // The headings' mouse events, for column dragging.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Keep the open editor on its cell while the grid scrolls.
  void Scrolled();
  void ScrolledX();
  // Whether the edited cell, with the editor where it is now, lies within the
  // visible part of the grid.
  bool EditorInView() const;
  // Hides the open editor when it has left the visible part of the grid, shows it
  // again when it is back.
  void KeepEditorInView();
  // A designed length at the current text size.
  int Scaled(int designed) const;
  // The font a changed cell is painted in.
  QFont ChangedCellFont() const;
  // The width the column needs for the texts it can show and its heading.
  int TextRoom(int column) const;
  void ApplyWidth(int column);
  // Row and column under a point of the viewport; -1 outside the visible cells.
  int RowFromXY(int x, int y) const;
  int ColumnFromXY(int x, int y) const;

  // Column dragging; x and y are measured from the grid's top left corner, the
  // headings at the top, in the same scrolled coordinates as the columns.
  bool Event_MouseDown(int x, int y);
  void Event_MouseDrag(int x, int y);
  void Event_MouseMove(int x, int y);
  void Event_MouseUp(int x, int y);
  void Event_MouseExit();
  int GetColumnCenter(int column) const;
  // Screen column under x; -1 outside the visible columns.
  int ColumnUnder(int x) const;
  void SwapColumns(int a, int b);
  // Exchanges two screen columns: their settings, their look and their texts.
  void ExchangeColumns(int a, int b);
  // Puts the columns that show the segment number and fields 0 to count - 2 in
  // front, in the user's order, and the others after them in theirs.
  void ArrangeColumns(int count);
  void SetHeadingCursor(Qt::CursorShape shape);

  // Row dragging, started by a press on a row's segment number.
  bool RowDragPress(QMouseEvent* e, int row, int column);
  bool RowDragMove(QMouseEvent* e);
  bool RowDragRelease(QMouseEvent* e);
  // Where rows dropped at viewport height y go: before the returned row.
  int DropRowAt(int y) const;
  void DragReorderRowsComplete();

  // The field each column shows for the session's layout; -1 for none.
  std::array<int, SessionTableModel::kMaxColumns> FieldsShown(const osnSession& session) const;

  int DropCol = 0;
  // The fields of all columns in the user's order (-1 for the segment number);
  // the shown columns stand in it in their screen order.
  std::vector<int> userOrder_;
  bool headingHeld_ = false;  // the last press on the headings was taken for a drag
  // Rows being copied by the latest copying drop: their indexes before the move,
  // ascending, and their texts and what they carried when the drop began.
  std::vector<int> SelectedRows;
  std::vector<SessionTableModel::RowTexts> SelectedRowTexts;
  std::vector<SessionView::RowSource> SelectedRowSources;
  bool rowDragArmed_ = false;      // a press on a segment number may become a row drag
  bool rowDragging_ = false;
  int rowPressOnSelected_ = -1;    // a press on an already selected row, kept for the drag
  QPoint rowDragStart_;
  int dropRow_ = -1;

  SessionView& view_;
  SessionTableModel Model;
  bool clickTaken_ = false;  // the last press was consumed as a cell click
  bool limitExplained_ = false;  // the segment limit has been explained once
  std::array<int, SessionTableModel::kMaxColumns> designedWidths_{};
  qreal textSize_ = kDesignedTextSize;
  QChar textPoint_;  // the decimal separator of the shown texts
};
