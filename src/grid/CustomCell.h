#pragma once

#include "session/Currency.h"

#include <QString>
#include <QWidget>

class CustomListBox;
class QComboBox;
class QLineEdit;

// The session table's single in-cell editor, laid over the cell being edited.
// Numeric columns get a text field with up/down arrows, list columns a pop-up of
// waveform or colour-set names. The editor keeps no value of its own: a commit
// writes the text into the table and rebuilds the session from the table.
class CustomCell : public QWidget {
  Q_OBJECT
 public:
  explicit CustomCell(CustomListBox& table);

  // Children: the numeric face (text field and arrows) and the list face.
  QLineEdit* SpinTextField() const;
  QWidget* SpinUpDownArrows() const;
  QComboBox* DropDown() const;

  // Opens the editor on the table's current cell: configures the face for the
  // column, places it over the cell, scrolls the cell into view and shows it.
  void Activate();
  // Commits: writes the edited value into the current cell and every selected
  // cell, rebuilds the session once, then closes the editor.
  void Deactivate();
  // Closes the editor without committing: drops the extra selected cells, hides
  // the editor and forgets the cell being edited.
  void Cancel();
  // Makes the editor visible and gives it the keyboard focus (the text field,
  // all selected, in the numeric face).
  void Show();
  // Takes the table's text size and, while a cell is edited, the cell's new size
  // (its place follows the table's new layout); what was typed stays.
  void FollowTextSize();

  // Upper bound of the numeric value and the form it is written in ("0.00" for
  // hundredths, "0\%" for whole percent), as the last numeric opening set them.
  Currency Max() const { return max_; }
  QString Fmt() const { return fmt_; }

  int CellType = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Asked by Qt when the part of the editor that has the focus is hidden.
  bool focusNextPrevChild(bool next) override;

 private:
  void CreateControls();
  bool SpinTextField_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers);
  void SpinUpDownArrows_Up();
  void SpinUpDownArrows_Down();
  bool Event_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers);
  // One key as its character (9 Tab, 13 Return, 27 Esc, 30 up, 31 down); true
  // when it was handled and is not to reach the focused control.
  bool HandleKeys(const QString& key, Qt::KeyboardModifiers modifiers);
  void Step(bool up);
  // Size of the editor over a cell of the given width, for the current face.
  QSize SizeFor(int columnWidth) const;
  QString FormatValue(Currency value) const;

  CustomListBox& Table;
  QLineEdit* field_ = nullptr;
  QWidget* arrows_ = nullptr;
  QComboBox* dropDown_ = nullptr;
  Currency max_ = Currency::FromInt(100);
  QString fmt_;
};
