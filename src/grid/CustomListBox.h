#pragma once

#include "grid/ColumnSetting.h"
#include "grid/SessionTableModel.h"

#include <QStringList>
#include <QTableView>
#include <vector>

class CustomCell;
class osnSession;

// The session table: one row per segment, column 0 the segment number, the other
// screen columns one segment field each, in the order of ColumnSettings. Its cell
// texts are the working copy of the session.
class CustomListBox : public QTableView {
  Q_OBJECT
 public:
  explicit CustomListBox(QWidget* parent = nullptr);
  ~CustomListBox() override;

  // Designed values, applied by the window's layout before Event_Open.
  void SetInitialHeadings(const QStringList& headings);
  void SetColumnWidths(const QString& widths);

  // Builds the column settings and the in-cell editor; run once, after the designed values.
  void Event_Open();

  void FillTable(const osnSession& session);
  int FindColByField(int field) const;
  void ReDraw();

  // Rows and cells.
  int ListCount() const { return Model.rowCount(); }
  QString Cell(int row, int column) const { return Model.Cell(row, column); }
  void SetCell(int row, int column, const QString& text) { Model.SetCell(row, column, text); }
  void AddRow(const QStringList& texts);
  void InsertRow(int row, const QStringList& texts);
  void RemoveRow(int row);
  void DeleteAllRows();
  SessionTableModel& TableModel() { return Model; }
  const SessionTableModel& TableModel() const { return Model; }

  // Columns.
  int ColumnCount() const { return Model.ColumnCount(); }
  void SetColumnCount(int count);
  int WidthActual(int column) const;
  void SetWidthActual(int column, int width);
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

  // Text size in points of the designed screen, where a point is one pixel.
  qreal TextSize() const { return textSize_; }
  void SetTextSize(qreal points);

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

 private:
  SessionTableModel Model;
  std::vector<int> DesignedWidths;
  qreal textSize_ = 11;
};
