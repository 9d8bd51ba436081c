#pragma once

#include <QPointer>
#include <QWidget>

class CustomListBox;
class QLabel;
class QLineEdit;
class UpDownArrows;

// The hours:minutes:seconds control that shows the session length. A step of its
// arrows, or of the up and down keys in one of its fields, moves the length by an
// hour, a minute or a second (after the field that last had the focus) and scales
// every segment time of the current session to the new length, through the
// session table it is made with.
class TimeControl : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxTime = 65535;

  explicit TimeControl(CustomListBox& table, QWidget* parent = nullptr);

  // The shown length in whole seconds: the three fields' sum, held to 0..65535.
  quint16 Time() const;
  void SetTime(quint16 seconds);

  // Scales the current session's segment times to the shown length and rebuilds
  // the session from the table.
  void ScaleSegTime();

  QLabel* ColonLabel() const { return colonLabel_; }
  UpDownArrows* TimeUpDown() const { return timeUpDown_; }
  QLineEdit* SecText() const { return secText_; }
  QLineEdit* HrText() const { return hrText_; }
  QLineEdit* MinText() const { return minText_; }

  void TimeUpDown_Down();
  void TimeUpDown_Up();
  void SecText_GotFocus();
  void HrText_GotFocus();
  void MinText_GotFocus();
  bool SecText_KeyDown(int key);
  bool HrText_KeyDown(int key);
  bool MinText_KeyDown(int key);

 signals:
  // A step is about to scale the segment times: what edits the session elsewhere
  // commits first.
  void EditStarting();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // One step for Qt::Key_Up or Qt::Key_Down; true when the key was taken.
  bool HandleKeys(int key);
  void FieldGotFocus(QLineEdit* field);
  void StepFromArrows(int key);

  CustomListBox& table_;
  QLabel* colonLabel_;
  UpDownArrows* timeUpDown_;
  QLineEdit* secText_;
  QLineEdit* hrText_;
  QLineEdit* minText_;
  // The field that last had the focus; decides the step. None until a field is focused.
  QPointer<QLineEdit> EditField;
};
