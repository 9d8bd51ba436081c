#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class UpDownArrows;

// The hours:minutes:seconds control that shows the session length.
class TimeControl : public QWidget {
  Q_OBJECT
 public:
  explicit TimeControl(QWidget* parent = nullptr);

  // The shown length in whole seconds (low 16 bits of the three fields' sum).
  quint16 Time() const;
  void SetTime(quint16 seconds);

  QLabel* ColonLabel() const { return colonLabel_; }
  UpDownArrows* TimeUpDown() const { return timeUpDown_; }
  QLineEdit* SecText() const { return secText_; }
  QLineEdit* HrText() const { return hrText_; }
  QLineEdit* MinText() const { return minText_; }

 private:
  QLabel* colonLabel_;
  UpDownArrows* timeUpDown_;
  QLineEdit* secText_;
  QLineEdit* hrText_;
  QLineEdit* minText_;
};
