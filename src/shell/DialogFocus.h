#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

// A dialog that held the keyboard focus gives it back, as it goes, to the window it
// was opened from, wherever the pointer is, where that window held the focus when
// the dialog opened. Without a desktop that decides, the focus would fall to the
// root window and the keys to whatever window the pointer is in. The request bears
// the time of the event that closed the dialog, so that a later decision of the
// desktop stands. Where the keys had reached the opener only because the desktop's
// focus follows the pointer, they follow the pointer on.
class DialogFocus : public QObject {
 public:
  explicit DialogFocus(QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void DialogShown(QWidget* dialog);
  // given: the focus was on its way to dialog, given back by a dialog of its own.
  void DialogHidden(QWidget* dialog, bool given);

  // The window each open dialog was opened from, where that window held the focus.
  QHash<const QWidget*, QPointer<QWidget>> openers_;
  // The window the last dialog gave the focus back to, until the toolkit hears of it
  // or the next dialog opens.
  QPointer<QWidget> givenBackTo_;
};
