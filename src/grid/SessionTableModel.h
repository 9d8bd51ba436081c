#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <vector>

// The cell texts of the session table. Every row keeps the texts of all 21
// columns, also of columns beyond the shown column count.
class SessionTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kMaxColumns = 21;
  using RowTexts = std::array<QString, kMaxColumns>;

  explicit SessionTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  int ColumnCount() const { return columns_; }
  void SetColumnCount(int count);

  const QString& Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);
  const RowTexts& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  void SetRow(int row, const RowTexts& texts);

  void ReplaceAll(std::vector<RowTexts> rows);
  void InsertRow(int row, const RowTexts& texts);
  void RemoveRows(int row, int count);
  // Exchanges the texts of two columns in every row.
  void SwapColumns(int a, int b);
  // Moves the rows listed (ascending, distinct) together, in their order, to the
  // place before row `before` of the table as it is now (the row count: the end).
  // Returns the index where the first of them now stands.
  int MoveRows(const std::vector<int>& rows, int before);

  QString Heading(int column) const { return headings_[static_cast<size_t>(column)]; }
  void SetHeading(int column, const QString& text);
  Qt::Alignment Alignment(int column) const { return alignments_[static_cast<size_t>(column)]; }
  void SetAlignment(int column, Qt::Alignment alignment);
  int AlignmentOffset(int column) const { return offsets_[static_cast<size_t>(column)]; }
  void SetAlignmentOffset(int column, int offset) { offsets_[static_cast<size_t>(column)] = offset; }

 private:
  std::vector<RowTexts> rows_;
  int columns_ = kMaxColumns;
  std::array<QString, kMaxColumns> headings_;
  std::array<Qt::Alignment, kMaxColumns> alignments_;
  std::array<int, kMaxColumns> offsets_{};
};
