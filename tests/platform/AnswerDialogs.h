#pragma once

// The user answers the program's modal dialogs on a real X server, one after the
// other, each once it has the keys.
#include "platform/XWaits.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <vector>

struct DialogStep {
  std::function<bool(QWidget*)> is;  // the dialog it waits for
  std::function<void()> act;         // what the user does in it
};

// A step's test: a dialog of type T.
template <class T>
std::function<bool(QWidget*)> A() {
  return [](QWidget* w) { return qobject_cast<T*>(w) != nullptr; };
}

// Runs start, then each step once the program's modal dialog of its type holds the
// keys, and returns true once every one has run and no dialog is left; false on a
// timeout. Where the keys follow the pointer, pointInto points into each dialog
// instead (again, should the desktop have placed it elsewhere meanwhile) and tells
// whether the server sends the keys there now; the step runs once it has for a
// second, the user's pause between pointing and typing.
inline bool AnswerDialogs(const std::vector<DialogStep>& steps, const std::function<void()>& start,
                          const std::function<bool(QWidget*)>& pointInto = {}) {
  size_t next = 0;
  QPointer<QWidget> answered;  // each step answers a dialog of its own
  QElapsedTimer waited, pointed;
  waited.start();
  QPointer<QWidget> pointedAt;
  QTimer drive;
  QObject::connect(&drive, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    // Should a key go astray, the dialog is closed, so that the test goes on to fail.
    if (waited.elapsed() > kXGiveUp && qobject_cast<QDialog*>(dialog)) return qobject_cast<QDialog*>(dialog)->reject();
    if (next >= steps.size() || !dialog || dialog == answered || !steps[next].is(dialog)) return;
    if (pointInto) {
      const bool reached = pointInto(dialog);
      if (pointedAt != dialog || !reached) {
        pointedAt = dialog;
        pointed.restart();
        return;
      }
      if (pointed.elapsed() < 1000) return;
    } else if (QGuiApplication::focusWindow() != dialog->windowHandle()) {
      return;
    }
    answered = dialog;
    steps[next++].act();
  });
  drive.start(50);
  start();
  return QTest::qWaitFor([&] { return next == steps.size() && !QApplication::activeModalWidget(); },
                         kXGiveUp + kXWait / 6);
}
