/*
 * Draws through PainterSurface onto a small white image with anti-aliasing off, then compares
 * pixel rows as text. The cases pin down which pixels a stroked line, an outline and a fill cover
 * for a given pen size, and show that a zero pen strokes nothing.
 */
#include "QtApp.h"
#include "charts/PainterSurface.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

using charts::PainterSurface;

namespace {

// Draws on a white 24 x 16 image without anti-aliasing and returns its rows as text:
// '#' for a pixel that was drawn on, '.' for one left white.
template <typename F>
std::vector<std::string> Rows(F draw) {
  // The Qt application object must exist before the QImage and QPainter are created.
  TestApp();
  QImage image(24, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    PainterSurface s(p);
    s.SetAntiAlias(false);
    s.SetColor(0x000000);
    draw(s);
  }
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    // Any pixel that is not exactly white counts as drawn on.
    for (int x = 0; x < image.width(); ++x) row += image.pixel(x, y) == qRgb(255, 255, 255) ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(PainterSurface, PenHangsRightOfAndBelowItsLine) {
  const auto rows = Rows([](PainterSurface& s) {
    s.SetPenSize(2);
    // With pen size 2, the line from column 5 to 10 covers columns 5 to 11 and rows 5 to 6, which
    // is one column past its end and one row below it.
    s.DrawLine(5, 5, 10, 5);  // rows 5-6, columns 5-11
    s.SetPenSize(1);
    s.DrawLine(2, 9, 2, 12);  // column 2, rows 9-12
  });
  EXPECT_EQ(rows[4], "........................");
  EXPECT_EQ(rows[5], ".....#######............");
  EXPECT_EQ(rows[6], ".....#######............");
  EXPECT_EQ(rows[7], "........................");
  EXPECT_EQ(rows[9], "..#.....................");
  EXPECT_EQ(rows[12], "..#.....................");
  EXPECT_EQ(rows[13], "........................");
}

TEST(PainterSurface, OutlinesLieInsideTheirBounds) {
  const auto rows = Rows([](PainterSurface& s) {
    s.SetPenSize(2);
    // The outline covers exactly columns 1 to 8 and rows 1 to 6, with both pixels of its thickness
    // inside those bounds.
    s.DrawRect(1, 1, 8, 6);  // columns 1-8, rows 1-6, two pixels thick
    s.FillRect(12, 1, 3, 2);
  });
  EXPECT_EQ(rows[0], "........................");
  EXPECT_EQ(rows[1], ".########...###.........");
  EXPECT_EQ(rows[2], ".########...###.........");
  EXPECT_EQ(rows[3], ".##....##...............");
  EXPECT_EQ(rows[6], ".########...............");
  EXPECT_EQ(rows[7], "........................");
}

TEST(PainterSurface, PenOfZeroStrokesNothing) {
  const auto rows = Rows([](PainterSurface& s) {
    s.SetPenSize(0);
    s.DrawLine(0, 0, 20, 10);
    s.DrawRect(2, 2, 5, 5);
    s.DrawOval(2, 2, 5, 5);
  });
  for (const std::string& row : rows) EXPECT_EQ(row, "........................");
}
