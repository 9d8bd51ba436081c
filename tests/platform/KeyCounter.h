#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

// Counts the key presses that reach a window of the program, in whatever widget.
class KeyCounter : public QObject {
 public:
  explicit KeyCounter(QWidget* top) : top_(top) { qApp->installEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The press reaches the window, then each widget it is passed to: counted once.
    if (e->type() == QEvent::KeyPress && watched == top_->windowHandle()) ++presses;
    return QObject::eventFilter(watched, e);
  }

 private:
  QWidget* top_;
};
