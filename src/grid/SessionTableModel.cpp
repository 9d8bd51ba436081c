/*
 * Holds the session table's rows as arrays of text pointers. Keep stores each distinct non-empty
 * text once, so equal cells share one string and null reads as empty. Each row also carries the
 * segment it came from in a source session and a bit mask of the columns written since; Carried
 * and Source report these. Texts are kept for all kMaxColumns columns, but views see only the
 * first columns_, and signals are emitted for those alone.
 */
#include "grid/SessionTableModel.h"

#include <algorithm>

SessionTableModel::SessionTableModel(QObject* parent) : QAbstractTableModel(parent) {
  alignments_.fill(Qt::AlignLeft);
}

int SessionTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SessionTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant SessionTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || index.column() >= columns_) return {};
  switch (role) {
    case Qt::DisplayRole:
      return Cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Alignment(index.column()) | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant SessionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Headings answer for all kMaxColumns columns, shown or not.
  if (orientation != Qt::Horizontal || section < 0 || section >= kMaxColumns) return {};
  if (role == Qt::DisplayRole) return Heading(section);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
  return {};
}

void SessionTableModel::SetColumnCount(int count) {
  // The count is clamped to 0 through kMaxColumns. Only the columns the views see change; the
  // texts of hidden columns stay. Going from 5 to 3, for example, removes columns 3 and 4.
  count = std::clamp(count, 0, kMaxColumns);
  if (count == columns_) return;
  if (count > columns_) {
    beginInsertColumns(QModelIndex(), columns_, count - 1);
    columns_ = count;
    endInsertColumns();
  } else {
    beginRemoveColumns(QModelIndex(), count, columns_ - 1);
    columns_ = count;
    endRemoveColumns();
  }
}

// An empty text is stored as null. An equal text kept before returns its existing pointer, which
// points into kept_.
const QString* SessionTableModel::Keep(const QString& text) {
  if (text.isEmpty()) return nullptr;
  if (const auto it = keptIndex_.constFind(text); it != keptIndex_.cend()) return it.value();
  const QString* kept = &kept_.emplace_back(text);
  keptIndex_.insert(*kept, kept);
  return kept;
}

// Rows that still point into the kept texts would dangle after this, so both replacements here
// empty or replace rows_ around the call.
void SessionTableModel::ForgetKeptTexts() {
  keptIndex_.clear();
  kept_.clear();
}

// With a source, row i is counted as that source's segment i with nothing written. Without one,
// every row gets segment -1.
void SessionTableModel::CarryOwnSegments(const SessionPtr& source) {
  source_ = source;
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i].segment = source ? static_cast<qint32>(i) : -1;
    rows_[i].writtenColumns = 0;
  }
}

void SessionTableModel::NoteRebuilt(const SessionPtr& s) { CarryOwnSegments(s); }

SessionView::RowSource SessionTableModel::Carried(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  const TableRow& r = rows_[static_cast<size_t>(row)];
  return {r.segment, r.writtenColumns};
}

SessionView::RowSource SessionTableModel::Source(int row, const SessionPtr& s) const {
  // The very session, which is alive while the caller holds it.
  if (!s || source_.owner_before(s) || s.owner_before(source_)) return {};
  // When owner_before is false in both directions, both pointers share one owner, so they refer to
  // the same session. Any other session, or none, gets an empty source.
  return Carried(row);
}

const QString& SessionTableModel::Cell(int row, int column) const {
  static const QString empty;
  // Out-of-range cells and null pointers both return one static empty string, so the returned
  // reference stays valid.
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kMaxColumns) return empty;
  const QString* text = rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
  return text ? *text : empty;
}

SessionTableModel::RowTexts SessionTableModel::Row(int row) const {
  RowTexts texts;
  for (int c = 0; c < kMaxColumns; ++c) texts[static_cast<size_t>(c)] = Cell(row, c);
  return texts;
}

void SessionTableModel::SetCell(int row, int column, const QString& text) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kMaxColumns) return;
  // Writing the text a cell already holds leaves the written mark unset and emits nothing. For
  // example, writing column 3 sets bit 8 of the mask.
  if (Cell(row, column) == text) return;
  TableRow& r = rows_[static_cast<size_t>(row)];
  r.writtenColumns |= quint32{1} << column;
  r.cells[static_cast<size_t>(column)] = Keep(text);
  // A hidden column changes without a signal.
  if (column < columns_) {
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
  }
}

void SessionTableModel::RowsShown(int first, int last) {
  // Nothing is emitted when no column is shown or the range is empty.
  if (columns_ > 0 && first <= last) emit dataChanged(index(first, 0), index(last, columns_ - 1), {Qt::DisplayRole});
}

void SessionTableModel::ReplaceAll(const std::vector<RowTexts>& rows) {
  beginResetModel();
  rows_.clear();
  ForgetKeptTexts();
  // Rows built from plain texts report no session through Source.
  source_.reset();
  rows_.reserve(rows.size());
  for (const RowTexts& texts : rows) {
    SharedRow& cells = rows_.emplace_back().cells;
    for (size_t c = 0; c < cells.size(); ++c) cells[c] = Keep(texts[c]);
  }
  endResetModel();
}

void SessionTableModel::ReplaceAllShared(std::vector<TableRow> rows, const SessionPtr& source) {
  beginResetModel();
  rows_ = std::move(rows);
  ForgetKeptTexts();
  CarryOwnSegments(source);
  endResetModel();
}

void SessionTableModel::InsertRow(int row, const RowTexts& texts, SessionView::RowSource carried) {
  // A position past the end appends the row. The row keeps the carried segment and mask as given.
  row = std::clamp(row, 0, static_cast<int>(rows_.size()));
  TableRow inserted{{}, static_cast<qint32>(carried.segment), carried.writtenColumns};
  for (size_t c = 0; c < inserted.cells.size(); ++c) inserted.cells[c] = Keep(texts[c]);
  beginInsertRows(QModelIndex(), row, row);
  rows_.insert(rows_.begin() + row, inserted);
  endInsertRows();
}

void SessionTableModel::RemoveRows(int row, int count) {
  if (row < 0 || count <= 0 || row >= static_cast<int>(rows_.size())) return;
  count = std::min(count, static_cast<int>(rows_.size()) - row);
  beginRemoveRows(QModelIndex(), row, row + count - 1);
  rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
  endRemoveRows();
}

void SessionTableModel::SwapColumns(int a, int b) {
  if (a < 0 || b < 0 || a >= kMaxColumns || b >= kMaxColumns || a == b) return;
  for (TableRow& row : rows_) {
    std::swap(row.cells[static_cast<size_t>(a)], row.cells[static_cast<size_t>(b)]);
    // The written marks go with the texts.
    const quint32 bitA = (row.writtenColumns >> a) & 1u, bitB = (row.writtenColumns >> b) & 1u;
    // For example, with a=1, b=4 and mask 0b00010, bitA is 1 and bitB is 0. Both bits are cleared,
    // then bit 4 is set, giving 0b10000.
    row.writtenColumns = (row.writtenColumns & ~((quint32{1} << a) | (quint32{1} << b))) | (bitA << b) | (bitB << a);
  }
  // With no rows there is nothing to repaint, and index(last) would be invalid.
  if (rows_.empty()) return;
  const int last = static_cast<int>(rows_.size()) - 1;
  if (a < columns_) emit dataChanged(index(0, a), index(last, a), {Qt::DisplayRole});
  if (b < columns_) emit dataChanged(index(0, b), index(last, b), {Qt::DisplayRole});
}

// Gathers the listed rows, in their present order, in front of before, counted among the original
// rows, and returns where the first of them lands. Duplicates and out-of-range numbers are
// ignored. For example, with four rows, moving 1 and 2 before 4 gives kept 0,3, insertAt 2, result
// 0,3,1,2, and returns 2.
int SessionTableModel::MoveRows(const std::vector<int>& rows, int before) {
  const int count = static_cast<int>(rows_.size());
  before = std::clamp(before, 0, count);
  std::vector<bool> moving(rows_.size(), false);
  for (int r : rows)
    if (r >= 0 && r < count) moving[static_cast<size_t>(r)] = true;
  std::vector<TableRow> kept, moved;
  int insertAt = 0;
  for (int r = 0; r < count; ++r) {
    // Only unmoved rows ahead of before are counted, so dropping a block before one of its own
    // rows leaves it in place.
    if (r == before) insertAt = static_cast<int>(kept.size());
    (moving[static_cast<size_t>(r)] ? moved : kept).push_back(std::move(rows_[static_cast<size_t>(r)]));
  }
  if (before == count) insertAt = static_cast<int>(kept.size());
  kept.insert(kept.begin() + insertAt, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
  // The model resets instead of moving rows, so views drop their selection, and the caller sets it
  // again from the returned index.
  beginResetModel();
  rows_ = std::move(kept);
  endResetModel();
  return insertAt;
}

void SessionTableModel::SetHeading(int column, const QString& text) {
  if (column < 0 || column >= kMaxColumns) return;
  headings_[static_cast<size_t>(column)] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void SessionTableModel::SetAlignment(int column, Qt::Alignment alignment) {
  if (column < 0 || column >= kMaxColumns) return;
  alignments_[static_cast<size_t>(column)] = alignment;
}
