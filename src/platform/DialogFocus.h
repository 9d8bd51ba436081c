#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

class QWidget;

namespace Platform {

// A dialog that holds the keyboard focus gives it back, as it closes, to the window
// it was opened from (the one that held the focus when the dialog opened), wherever
// the pointer is; where that window has gone, or none held the focus, to the window
// the dialog belongs to. It gives it while it still holds it, before it goes: the
// program passes the focus from one of its windows to another, so no focus falls
// back to the root window or None, where without a desktop that decides the keys
// would go nowhere, and no window manager picks a window of its own choice for it.
// Where the keys reached the dialog only because the desktop's focus follows the
// pointer, they follow the pointer on. Each program makes one, with its application
// object.
class DialogFocus : public QObject {
 public:
  explicit DialogFocus(QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void DialogShown(QWidget* dialog);
  // Gives the focus on as dialog goes, where it holds it; true when it did.
  bool GiveBack(QWidget* dialog);

  // The window each open dialog was opened from, where that window held the focus.
  QHash<const QWidget*, QPointer<QWidget>> openers_;
  // The dialogs that gave the focus back as they were asked to close.
  QSet<const QWidget*> gaveBack_;
  // The window the last dialog gave the focus back to, until the toolkit hears of it
  // or the next dialog opens.
  QPointer<QWidget> givenBackTo_;
};

}  // namespace Platform
