#include "shell/DialogFocus.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {
// Whether the desktop names window as the keyboard focus: the toolkit's focus
// window. (Where the desktop sends the keys to whatever window the pointer is in,
// it names none.) The active window changes as the focus window is hidden; the focus
// window only once the desktop has told where the focus went, so that it still
// names a dialog that held the focus as it goes.
bool HoldsTheFocus(const QWidget* window) {
  return window && window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
}
}  // namespace

DialogFocus::DialogFocus(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

void DialogFocus::DialogShown(QWidget* dialog) {
  // The active window: the one the desktop named as the focus. (Where the desktop
  // sends the keys to whatever window the pointer is in, the toolkit has none.)
  QWidget* opener = QApplication::activeWindow();
  // A dialog opened as another one goes (a message after a file dialog): the window
  // that one gave the focus back to, which the toolkit has not heard of yet (it
  // has already dropped the dialog that went as its active window).
  if (!opener || !opener->isVisible()) opener = givenBackTo_;
  givenBackTo_ = nullptr;
  if (opener && opener != dialog)
    openers_.insert(dialog, opener);
  else
    openers_.remove(dialog);
}

void DialogFocus::DialogHidden(QWidget* dialog, bool given) {
  const QPointer<QWidget> opener = openers_.take(dialog);
  // Only a dialog that held the focus itself gives it on (or had it given back by a
  // dialog of its own, which the desktop may not have confirmed yet: a file dialog
  // that closes as its question is answered): where the keys followed the pointer
  // into it, they follow the pointer on.
  if (!opener || !opener->isVisible() || !(given || HoldsTheFocus(dialog))) return;
  // The toolkit stamps the request with the last event it saw: the key or the click
  // that closed the dialog.
  givenBackTo_ = opener;
  opener->activateWindow();
}

bool DialogFocus::eventFilter(QObject* watched, QEvent* e) {
  if (watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::Show && w->isWindow() && w->isModal()) DialogShown(w);
    if (e->type() == QEvent::Hide && w->isWindow() && w->isModal()) {
      const bool given = givenBackTo_ == w;
      givenBackTo_ = nullptr;
      if (openers_.contains(w)) DialogHidden(w, given);
    }
    if (e->type() == QEvent::WindowActivate) givenBackTo_ = nullptr;
  }
  return QObject::eventFilter(watched, e);
}
