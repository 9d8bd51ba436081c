#pragma once

#include <QString>
#include <Qt>

class CustomListBox;

// Column type codes.
enum ColumnType { SegNumColumn = 0, ListColumn = 1, NumericColumn = 2 };

// One screen column of the session table: the field it shows and the look that
// travels with it when columns are reordered.
class ColumnSetting {
 public:
  ColumnSetting() = default;
  // Made from column c of the grid as it is now.
  ColumnSetting(const CustomListBox& listbox, int column);
  // Applies heading, width and alignment to column c of the grid.
  void UpdateColumn(CustomListBox& listbox, int column) const;

  int Field = -1;
  QString Heading;
  int Width = 0;  // as designed, for the designed text size; 0 for a hidden column
  int Type = SegNumColumn;

 private:
  Qt::Alignment Alignment = Qt::AlignLeft;
  int AlignmentOffset = 0;
};

// One extra cell of the multi-cell selection.
struct SelectedCell {
  SelectedCell(int r, int c) : row(r), column(c) {}
  int row;
  int column;
};
