#pragma once

#include "../session/SessionBytes.h"
#include "mainwindow/WindowFixture.h"
#include "segwindow/Navigator.h"
#include "segwindow/PopUpControl.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"

#include <QApplication>
#include <QLineEdit>

// Segment i of a session made by SessionOf: time (10 + i) s, beat 5.00 + i/100,
// pitches 200.00 and 210.00, then the byte fields below.
inline QByteArray SegmentWords(int i, int version) {
  const unsigned time = 1000u + 100u * unsigned(i), beat = 500u + unsigned(i);
  // PhaseL 0x80 | PhaseS 0x40, DepthL 0xFF | DepthS 0x00, Bright 0x33 | Volume 0x99,
  // SWave 1 | SModWave 2, LModWave 1 | LModPW 0x80, SPW 0x40 | SModPW 0xC0,
  // SegCS 9 | Red 0xFF, Green 0x80 | Blue 0x02.
  const QByteArray all = Words({time, beat, 20000, 21000, 0x8040, 0xFF00, 0x3399, 0x0102, 0x0180, 0x40C0, 0x09FF,
                                0x8002});
  return all.left(version == 2 ? 24 : 14);
}

inline QByteArray SessionOf(int n, unsigned version = 2, unsigned ccm = 3) {
  QByteArray img = Words({unsigned(n), 7, 0, version, ccm, 0});
  for (int i = 0; i < n; ++i) img += SegmentWords(i, int(version));
  return img;
}

// The focus passes from the detail window w to the window to, as the toolkit hears
// of it from the desktop: w, when still shown, is the active window first.
inline void FocusPassesFrom(SegWindow* w, QWidget* to) {
  if (w && w->isVisible()) QApplication::setActiveWindow(w);
  QApplication::setActiveWindow(to);
}

class SegWindowTest : public WindowTest {
 protected:
  void TearDown() override {
    if (SegWindow* w = SegWindow::Existing()) delete w;
    WindowTest::TearDown();
  }
  void OpenSession(const QByteArray& img) {
    Open(WriteFile("s.osn", img));
    ASSERT_TRUE(Globals::CurSession);
  }
  QString CellOf(int row, int field) { return table().Cell(row, table().FindColByField(field)); }
  static QString Text(SpinControl* s) { return s->SpinText()->text(); }
};
