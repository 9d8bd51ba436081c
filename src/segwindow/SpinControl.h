#pragma once

#include "session/Currency.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class UpDownArrows;

// A labelled numeric field with up and down arrows that edits one segment field
// of the detail window. Type 0 edits a whole percentage (0 to 100, "50%"); any
// other Type a number with two decimals (0.00 to 655.35). The value lives only in
// the text field; Validate is the one road that sets it.
class SpinControl : public QWidget {
  Q_OBJECT
 public:
  explicit SpinControl(QWidget* parent = nullptr);
  ~SpinControl() override;

  // Designed values, set before the control opens.
  int Type = 0;
  int Field = 0;
  QString Label;

  QLabel* SpinLabel() const { return label_; }
  UpDownArrows* ArrowsControl() const { return arrows_; }
  QLineEdit* SpinText() const { return text_; }

  // Run once, after the designed values: range, format, mask and caption, the
  // narrow field of a "PW" spin; then enrols the control in its detail window.
  void Event_Open();

  // Clamps value to 0..Max, shows it in the control's format, raises Change
  // (also when the text stays the same).
  void Validate(Currency value);
  // The number the field holds now, as Validate would take it: its text's leading
  // number, read with the decimal separator the text is written in, held to 0..Max.
  Currency Value() const;
  // The text Validate would show for what the field holds now, in the user's
  // present number format.
  QString ValidatedText() const;
  // Rewrites the text and its input mask in the user's present decimal separator
  // when the text was written with another one; what was typed is kept.
  void FollowDecimalPoint();
  // Steps the value by one for the up (30) or down (31) arrow key; false for any other key.
  bool HandleKeys(QChar key);

  Currency Max() const { return max_; }
  bool Hundredths() const { return Type != 0; }

  void SpinArrows_Up();
  void SpinArrows_Down();
  bool SpinText_KeyDown(QChar key);
  void SpinText_LostFocus();

 signals:
  void Change();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // Places the inner controls for the container's size, keeping their distances
  // to the edges they are locked to.
  void Relayout();
  // The input mask of the field for the decimal separator point_.
  void ApplyMask();
  // The text's leading number, unclamped.
  Currency Number() const;

  QLabel* label_;
  UpDownArrows* arrows_;
  QLineEdit* text_;
  Currency max_ = Currency::FromInt(100);
  bool narrowText_ = false;  // the "PW" field
  QChar point_;              // the decimal separator the text is written in
  QSize laidOutFor_;
};
