#pragma once

#include "mainwindow/WindowFixture.h"
#include "session/SessionBytes.h"

#include <QHeaderView>
#include <QTest>

// A version-2 session of n segments whose rows are told apart by their beat:
// row i has beat (i+1).00, time 0 for row 0 and (i+1).00 s after it. Odd rows
// have the square sound wave (their SPW shows), even rows the sine (SPW hidden).
inline QByteArray LetteredSession(int n) {
  QByteArray img = Words({unsigned(n), 7, 0, 2, 2, 0});
  unsigned total = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned time = i == 0 ? 0 : 100u * unsigned(i + 1);
    total += time;
    img += Words({time, 100u * unsigned(i + 1), 20000, 21000, 0x0080, 0xFF80, 0xCC99});
    img += Words({i % 2 ? 0x0101u : 0x0001u, 0x0280, 0x8040, 0x07FF, 0x8033});
  }
  img[4] = char((total / 100) & 0xFF);
  img[5] = char((total / 100) >> 8);
  return img;
}

// Drags from the segment number of row `from` and drops before row `before` (the
// row count: below the last row).
inline void DragRows(CustomListBox& table, int from, int before, Qt::KeyboardModifiers atDrop = Qt::NoModifier) {
  const auto centre = [&table](int row) { return table.visualRect(table.model()->index(row, 0)).center(); };
  const int last = table.ListCount() - 1;
  const QRect lastRect = table.visualRect(table.model()->index(last, 0));
  const QPoint target = before <= last ? table.visualRect(table.model()->index(before, 0)).topLeft() + QPoint(5, 3)
                                       : lastRect.bottomLeft() + QPoint(5, 6);
  const QPoint start = centre(from);
  QTest::mousePress(table.viewport(), Qt::LeftButton, Qt::NoModifier, start);
  QTest::mouseMove(table.viewport(), (start + target) / 2);
  QTest::mouseMove(table.viewport(), target);
  QTest::mouseRelease(table.viewport(), Qt::LeftButton, atDrop, target);
}

class GridTest : public WindowTest {
 protected:
  void OpenLettered(int n) { Open(WriteFile("lettered.osn", LetteredSession(n))); }
  QHeaderView& header() { return *table().horizontalHeader(); }
  QWidget* headings() { return header().viewport(); }
  // A point in the headings, x in their (scrolled) coordinates.
  QPoint Heading(int x) { return {x, header().height() / 2}; }
  int Centre(int column) { return header().sectionViewportPosition(column) + header().sectionSize(column) / 2; }
  QPoint CellCentre(int row, int column) { return table().visualRect(table().model()->index(row, column)).center(); }
  void DragRows(int from, int before, Qt::KeyboardModifiers atDrop = Qt::NoModifier) {
    ::DragRows(table(), from, before, atDrop);
  }
  // The beats of the rows from the top, the rows' identities: "1.00 3.00 2.00".
  std::string Beats() {
    QStringList out;
    const int column = table().FindColByField(1);
    for (int r = 0; r < table().ListCount(); ++r) out << table().Cell(r, column);
    return out.join(' ').toStdString();
  }
};
