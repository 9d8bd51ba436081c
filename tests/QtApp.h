#pragma once

#include <QApplication>

// The one application object that widget tests need, made on first use.
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}
