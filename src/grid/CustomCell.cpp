#include "grid/CustomCell.h"

#include "grid/CustomListBox.h"

CustomCell::CustomCell(CustomListBox& table) : QWidget(table.viewport()), Table(table) { hide(); }

void CustomCell::Cancel() {
  Table.SelectedCells.clear();
  hide();
  Table.CurrentRow = -1;
  Table.CurrentColumn = -1;
}
