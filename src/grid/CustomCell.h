#pragma once

#include <QWidget>

class CustomListBox;

// The session table's single in-cell editor, shown over the cell being edited.
class CustomCell : public QWidget {
  Q_OBJECT
 public:
  explicit CustomCell(CustomListBox& table);

  // Closes the editor without committing: drops the extra selected cells, hides
  // the editor and forgets the cell being edited.
  void Cancel();

  int CellType = 0;

 private:
  CustomListBox& Table;
};
