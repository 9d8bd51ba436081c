#pragma once

// A real X server for the window tests: Xvfb, started by a test's main on a free
// display, with no window manager, and stopped once the tests have run. Where none
// can be started, the tests run on the offscreen platform and say that what needs
// the server was skipped.
#include "platform/XWaits.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdio>

class XServer {
 public:
  // Starts the server and points the toolkit at it.
  XServer() {
    const QString program = QStandardPaths::findExecutable("Xvfb");
    if (!program.isEmpty()) {
      // The server writes the display it took to standard output.
      server_.start(program, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
      if (server_.waitForStarted(kXWait)) {
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(kXWait)) number += server_.readAllStandardOutput();
        if (number.contains('\n')) display_ = ":" + QString::fromLatin1(number.trimmed());
      }
    }
    if (display_.isEmpty()) {
      std::fprintf(stderr, "Xvfb could not be started: these tests are skipped.\n");
      qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
      qputenv("QT_QPA_PLATFORM", "xcb");
      qputenv("DISPLAY", display_.toLatin1());
    }
  }
  ~XServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(2000);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // The display the tests run on; empty where no Xvfb could be started.
  const QString& Display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};
