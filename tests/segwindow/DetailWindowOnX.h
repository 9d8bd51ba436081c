#pragma once

// The program's windows on a real X server: Xvfb, started by the test's main on a
// free display, with no window manager; a second X connection plays the desktop.
#include "../session/SessionBytes.h"
#include "platform/KeyCounter.h"
#include "platform/XDesktop.h"
#include "platform/XWaits.h"
#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"
#include "session/Globals.h"
#include "shell/App.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// The display the tests run on; empty where no Xvfb could be started.
QString& displayName();

inline bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kXWait); }

class DetailWindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (displayName().isEmpty()) GTEST_SKIP() << "no Xvfb to start: the windows were not tried on a real X server";
    ASSERT_TRUE(desktop.Connected());
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
    window = &MainWindow::Instance();
    const QString path = dir.filePath("s.osn");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ExampleV2());
    f.close();
    App::Instance()->Event_OpenDocument(path);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kXWait));
  }
  void TearDown() override {
    if (SegWindow* w = SegWindow::Existing()) delete w;
    if (MainWindow::Exists()) {
      window->SetContentsChanged(false);
      delete window;
    }
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
  }
  static xcb_window_t Id(const QWidget* top) { return static_cast<xcb_window_t>(top->winId()); }
  // The desktop gives top the focus, as a window manager does on a click.
  bool GiveFocus(QWidget* top) {
    desktop.Focus(Id(top));
    return WaitFor([top] { return QApplication::activeWindow() == top; });
  }
  // Runs dialog modally; the desktop gives it the focus and Escape answers it
  // (counted in answered).
  static constexpr uint32_t kEscape = 0xff1b;  // the keysym of Escape
  void AnswerWithEscape(QDialog& dialog, int& answered) {
    QTimer::singleShot(0, &dialog, [this, &dialog, &answered] {
      ASSERT_TRUE(GiveFocus(&dialog));
      desktop.Key(kEscape);
      ++answered;
    });
    QTimer::singleShot(kXGiveUp, &dialog, &QDialog::accept);  // should the key go astray
    dialog.exec();
  }
  // The window on row 1 in front with the focus, a beat typed in it.
  QPointer<SegWindow> OpenWithABeatTyped() {
    SegWindow::OpenOnRow(1, *window);
    QPointer<SegWindow> w = SegWindow::Existing();
    EXPECT_TRUE(w && QTest::qWaitForWindowExposed(w, kXWait) && GiveFocus(w));
    if (w) w->SpinBeat()->SpinText()->setText("6.25");
    return w;
  }
  QString BeatCell() {
    CustomListBox& t = *window->SessionTable();
    return t.Cell(1, t.FindColByField(Beat));
  }
  // Places on the screen: in the main window (below the detail window's place), and
  // away from every window of the program.
  QPoint InMain() const {
    const QRect main = window->frameGeometry();
    return {main.left() + 20, main.top() + 60};
  }
  QPoint Away() const { return window->screen()->geometry().bottomRight() - QPoint(2, 2); }
  void WarpTo(const QPoint& p) { desktop.Warp(p.x(), p.y()); }

  QTemporaryDir dir;
  XDesktop desktop{displayName()};
  MainWindow* window = nullptr;
};
