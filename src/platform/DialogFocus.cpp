#include "platform/DialogFocus.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/WindowFocus.h"

namespace Platform {

namespace {
// Whether the desktop names window as the keyboard focus: the toolkit's focus
// window. (Where the desktop sends the keys to whatever window the pointer is in,
// it names none.) The active window changes as the focus window is hidden; the focus
// window only once the desktop has told where the focus went, so that it still
// names a dialog that held the focus as it goes.
bool HoldsTheFocus(const QWidget* window) {
  return window && window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
}
// Whether the desktop itself names window as the focus, whatever the toolkit has made of
// it meanwhile (a pop-up list of another window takes the keys for itself while it is
// open, and the toolkit calls that window active, though the desktop's focus stays).
bool DesktopFocusIs(const QWidget* window) {
  const Platform::DesktopFocus desktop = Platform::WhereTheKeysGo();
  return desktop.holder == Platform::FocusHolder::AWindow && desktop.window == window;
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
  openers_.insert(dialog, opener != dialog ? opener : nullptr);
}

bool DialogFocus::GiveBack(QWidget* dialog) {
  // A dialog whose own dialog gave the focus back to it, which the desktop may not
  // have confirmed yet (a file dialog that closes as its question is answered),
  // holds it as well.
  const bool given = givenBackTo_ == dialog;
  if (given) givenBackTo_ = nullptr;
  // Only a dialog that holds the focus gives it on: where the keys followed the
  // pointer into it, they follow the pointer on.
  if (!given && !HoldsTheFocus(dialog) && !DesktopFocusIs(dialog)) return false;
  QWidget* to = openers_.value(dialog);
  if (!to || !to->isVisible()) to = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (!to || to == dialog || !to->isVisible()) return false;
  // The toolkit stamps the request with the last event it saw: the key or the click
  // that closed the dialog.
  givenBackTo_ = to;
  to->activateWindow();
  return true;
}

bool DialogFocus::eventFilter(QObject* watched, QEvent* e) {
  if (watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
      case QEvent::Show:
        if (w->isWindow() && w->isModal()) DialogShown(w);
        break;
      case QEvent::Close:
        // Asked to close, still shown: the focus goes on before the dialog does. So does
        // that of another window of the program (the detail window) that closes while the
        // desktop still gives it the keys: they go to the window it belongs to.
        if (openers_.contains(w)) {
          if (GiveBack(w)) gaveBack_.insert(w);
        } else if (w->isWindow() && w->parentWidget() && DesktopFocusIs(w)) {
          GiveBack(w);
        }
        break;
      case QEvent::Hide:
        // Hidden without being closed, or after a close that gave nothing back.
        if (openers_.contains(w)) {
          if (!gaveBack_.remove(w)) GiveBack(w);
          openers_.remove(w);
        }
        break;
      case QEvent::WindowActivate:
        givenBackTo_ = nullptr;
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, e);
}

}  // namespace Platform
