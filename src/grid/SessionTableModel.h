#pragma once

#include "session/SessionView.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <array>
#include <deque>
#include <memory>
#include <vector>

// The cell texts of the session table. Every row keeps the texts of all 21
// columns, also of columns beyond the shown column count.
//
// A cell holds a pointer to its text: either one of the texts shared for the
// program's life (ValueText's shared value texts, which a fill uses) or one kept
// by the table for the texts written into cells, each distinct text once. A
// table of the largest session thus holds a few pointers a row and no string.
//
// Each row also knows what it carries (SessionView::RowSource): the segment of the
// session it was filled from or rebuilt into, and the columns whose texts were
// written since. The row takes both along when it moves; a copy takes them too.
class SessionTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kMaxColumns = 21;
  using RowTexts = std::array<QString, kMaxColumns>;
  // A row of texts that live as long as the program; null for an empty cell.
  using SharedRow = std::array<const QString*, kMaxColumns>;
  // A row as the table keeps it: its cells and what it carries.
  struct TableRow {
    SharedRow cells{};
    qint32 segment = -1;         // the segment of the rows' source it carries; -1 none
    quint32 writtenColumns = 0;  // a bit per column whose text was written since
  };

  explicit SessionTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  int ColumnCount() const { return columns_; }
  void SetColumnCount(int count);

  // The reference lasts until the table is next refilled or emptied.
  const QString& Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);
  RowTexts Row(int row) const;
  // The row's cells, and shared texts shown in them without writing them (the row
  // goes on carrying what it did); RowsShown then tells the views.
  SharedRow SharedCells(int row) const { return rows_[static_cast<size_t>(row)].cells; }
  void ShowSharedCells(int row, const SharedRow& cells) { rows_[static_cast<size_t>(row)].cells = cells; }
  void RowsShown(int first, int last);

  // Rows that carry nothing.
  void ReplaceAll(const std::vector<RowTexts>& rows);
  // Rows of shared texts filled from source (only their cells are read): row i
  // carries segment i of source; with a null source the rows carry nothing.
  void ReplaceAllShared(std::vector<TableRow> rows, const SessionPtr& source);
  // A row with texts, carrying what `carried` says (of the source the table knows).
  void InsertRow(int row, const RowTexts& texts, SessionView::RowSource carried = {});
  void RemoveRows(int row, int count);
  // Exchanges the texts of two columns in every row.
  void SwapColumns(int a, int b);
  // Moves the rows listed (ascending, distinct) together, in their order, to the
  // place before row `before` of the table as it is now (the row count: the end).
  // Returns the index where the first of them now stands.
  int MoveRows(const std::vector<int>& rows, int before);

  // What row carries of session s (nothing when the rows do not come from s).
  SessionView::RowSource Source(int row, const SessionPtr& s) const;
  // What row carries, of whichever session the rows come from: for a copy.
  SessionView::RowSource Carried(int row) const;
  // After a rebuild into s: row i carries segment i of s, and no text is written.
  void NoteRebuilt(const SessionPtr& s);

  QString Heading(int column) const { return headings_[static_cast<size_t>(column)]; }
  void SetHeading(int column, const QString& text);
  Qt::Alignment Alignment(int column) const { return alignments_[static_cast<size_t>(column)]; }
  void SetAlignment(int column, Qt::Alignment alignment);
  int AlignmentOffset(int column) const { return offsets_[static_cast<size_t>(column)]; }
  void SetAlignmentOffset(int column, int offset) { offsets_[static_cast<size_t>(column)] = offset; }

 private:
  // The kept text equal to text; null for the empty text.
  const QString* Keep(const QString& text);
  void ForgetKeptTexts();
  void CarryOwnSegments(const SessionPtr& source);

  std::vector<TableRow> rows_;
  std::deque<QString> kept_;  // a deque never moves what it holds
  QHash<QString, const QString*> keptIndex_;
  std::weak_ptr<osnSession> source_;  // the session the rows carry segments of
  int columns_ = kMaxColumns;
  std::array<QString, kMaxColumns> headings_;
  std::array<Qt::Alignment, kMaxColumns> alignments_;
  std::array<int, kMaxColumns> offsets_{};
};
