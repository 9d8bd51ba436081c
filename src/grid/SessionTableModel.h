#pragma once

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
class SessionTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kMaxColumns = 21;
  using RowTexts = std::array<QString, kMaxColumns>;
  // A row of texts that live as long as the program; null for an empty cell.
  using SharedRow = std::array<const QString*, kMaxColumns>;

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
  void SetRow(int row, const RowTexts& texts);

  void ReplaceAll(const std::vector<RowTexts>& rows);
  void ReplaceAllShared(std::vector<SharedRow> rows);
  void InsertRow(int row, const RowTexts& texts);
  void RemoveRows(int row, int count);
  // Exchanges the texts of two columns in every row.
  void SwapColumns(int a, int b);
  // Moves the rows listed (ascending, distinct) together, in their order, to the
  // place before row `before` of the table as it is now (the row count: the end).
  // Returns the index where the first of them now stands.
  int MoveRows(const std::vector<int>& rows, int before);

  // What the table knows of its texts: for each row a bit per field (bit f for
  // field f) whose text, read with the decimal separator `point`, stores the very
  // value that field holds in the same segment row of the session `source`. A
  // change of a row's texts forgets that row; a change of rows or columns and
  // every refill forget all rows.
  void SetKnownFields(std::weak_ptr<const void> source, QChar point, std::vector<quint32> rows);
  void SetAllFieldsKnown(std::weak_ptr<const void> source, QChar point, quint32 fields);
  // The row's bits when they are about source and point; 0 otherwise.
  quint32 KnownFields(int row, const std::shared_ptr<const void>& source, QChar point) const;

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
  void ForgetKnownFields();
  void ForgetKnownFields(int row);

  std::vector<SharedRow> rows_;
  std::deque<QString> kept_;  // a deque never moves what it holds
  QHash<QString, const QString*> keptIndex_;
  std::weak_ptr<const void> knownSource_;
  QChar knownPoint_;
  std::vector<quint32> known_;  // empty, or one entry a row
  int columns_ = kMaxColumns;
  std::array<QString, kMaxColumns> headings_;
  std::array<Qt::Alignment, kMaxColumns> alignments_;
  std::array<int, kMaxColumns> offsets_{};
};
