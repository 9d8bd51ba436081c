#pragma once

#include <QApplication>

// The one application object that widget tests need, made on first use.
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  // Kept for the whole process: destroyed at exit it would outlive Qt's own globals.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
