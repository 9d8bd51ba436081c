#pragma once

#include <QComboBox>

// The detail window's list of a list-valued segment field: row n shows name n of
// the waveform names (Type 0) or the colour-set names (any other Type), so the
// selected row is the stored value.
class PopUpControl : public QComboBox {
  Q_OBJECT
 public:
  explicit PopUpControl(QWidget* parent = nullptr);

  // Designed values, set before the control opens.
  int Field = 0;
  int Type = 0;

  // Run once, after the designed values: takes the rows and enrols the control
  // in its detail window.
  void Event_Open();

  // The selected row, -1 for none.
  int ListIndex() const { return currentIndex(); }
  // Selects row index; an index without a row selects nothing.
  void SetListIndex(int index);
};
