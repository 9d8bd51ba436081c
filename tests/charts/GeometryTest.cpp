/*
 * Tests the pure geometry helpers, which need no widget: clipping segments to limits, hit tests on
 * markers, lines and traces, dash patterns, marker shapes, legend placement, grid shapes and
 * cells, margins, and pixel rounding. Most tests are tables of cases. SCOPED_TRACE or a streamed
 * value names the failing case.
 */
#include "charts/core/Clipping.h"
#include "charts/core/Layout.h"
#include "charts/core/PixelMath.h"
#include "charts/core/Strokes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace charts;

namespace {
// The square from 0 to 10 on both axes, used as the clipping limits.
const Limits kBox{0, 10, 0, 10};

struct ClipCase {
  const char* name;
  PointD a, b;
  // A value of nullopt means that nothing of the segment is drawn.
  std::optional<std::pair<PointD, PointD>> drawn;  // from, to
};
}  // namespace

TEST(Clipping, SegmentsCrossingEachEdge) {
  // When an end is outside, the result runs from the crossing edge back toward the inside part.
  // Example: (6, 4) to (9, 16) rises 4 per unit of x, so it reaches y = 10 at x = 6 + 6 / 4 = 7.5.
  // A segment that crosses the whole box runs from its exit edge to its entry edge. NaN and
  // infinite ends give no segment.
  const ClipCase cases[] = {
      {"inside", {1, 2}, {3, 4}, {{{1, 2}, {3, 4}}}},
      {"enters from the left", {-5, 5}, {5, 5}, {{{0, 5}, {5, 5}}}},
      {"leaves through the right: drawn from the edge back", {5, 5}, {15, 5}, {{{10, 5}, {5, 5}}}},
      {"enters from below, sloped", {4, -4}, {6, 4}, {{{5, 0}, {6, 4}}}},
      {"leaves through the top, sloped", {6, 4}, {9, 16}, {{{7.5, 10}, {6, 4}}}},
      {"vertical from below", {5, -5}, {5, 5}, {{{5, 0}, {5, 5}}}},
      {"vertical into the top", {5, 15}, {5, 5}, {{{5, 10}, {5, 5}}}},
      {"vertical across both", {5, -5}, {5, 15}, {{{5, 10}, {5, 0}}}},
      {"vertical left of the box", {-1, -5}, {-1, 15}, std::nullopt},
      {"left to right across", {-5, 5}, {15, 5}, {{{10, 5}, {0, 5}}}},
      {"diagonal through two corners", {-5, -5}, {15, 15}, {{{10, 10}, {0, 0}}}},
      {"left, then above: corner missed", {-5, 8}, {3, 16}, std::nullopt},
      {"both above", {-50, 11}, {50, 12}, std::nullopt},
      {"both left", {-2, 5}, {-1, 50}, std::nullopt},
      {"end on the edge", {10, 5}, {5, 5}, {{{10, 5}, {5, 5}}}},
      {"not a number", {std::nan(""), 5}, {5, 5}, std::nullopt},
      {"infinite", {-std::numeric_limits<double>::infinity(), 5}, {5, 5}, std::nullopt},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ClippedSegment> got = ClipSegment(c.a, c.b, kBox);
    ASSERT_EQ(got.has_value(), c.drawn.has_value());
    if (!got) continue;
    EXPECT_NEAR(got->from.x, c.drawn->first.x, 1e-12);
    EXPECT_NEAR(got->from.y, c.drawn->first.y, 1e-12);
    EXPECT_NEAR(got->to.x, c.drawn->second.x, 1e-12);
    EXPECT_NEAR(got->to.y, c.drawn->second.y, 1e-12);
  }
}

TEST(Clipping, EdgePointMustLieBetweenTheEnds) {
  // The line meets the box, but only beyond p2.
  EXPECT_FALSE(FindEdgePoint({-5, 5}, {-2, 5}, kBox));
  // The crossing at x = 0 lies between the two ends, so it is returned.
  EXPECT_EQ(FindEdgePoint({-5, 5}, {2, 5}, kBox), (PointD{0, 5}));
  // When p1 is already inside the box, p1 itself is returned.
  EXPECT_EQ(FindEdgePoint({3, 3}, {20, 20}, kBox), (PointD{3, 3}));
}

TEST(HitTest, MarkersLinesAndStems) {
  // Circles are tested per axis against a half size of 3, so (3, 3) off the centre still counts as
  // a hit.
  EXPECT_TRUE(MarkerContains(53, 47, 50, 50, MarkerCircle, 7));  // max(3, 7 \ 2) = 3
  EXPECT_FALSE(MarkerContains(54, 50, 50, 50, MarkerCircle, 7));
  // For a square of size 10, the half size is 5, so 5 pixels away is a hit and 6 is a miss.
  EXPECT_TRUE(MarkerContains(55, 50, 50, 50, MarkerSquare, 10));
  EXPECT_FALSE(MarkerContains(56, 50, 50, 50, MarkerSquare, 10));
  EXPECT_TRUE(MarkerContains(53, 50, 50, 50, MarkerNone, 20));  // no marker: 3 pixels
  EXPECT_FALSE(MarkerContains(54, 50, 50, 50, MarkerNone, 20));

  // A point beside the line is a hit at 2 pixels and a miss at 3. Past an end, 3 pixels still
  // counts and 4 does not. A segment of length 0 acts as a point.
  EXPECT_TRUE(LineContains(50, 2, 0, 0, 100, 0));
  EXPECT_FALSE(LineContains(50, 4, 0, 0, 100, 0));
  EXPECT_FALSE(LineContains(50, 3, 0, 0, 100, 0));
  EXPECT_TRUE(LineContains(103, 0, 0, 0, 100, 0));
  EXPECT_FALSE(LineContains(104, 0, 0, 0, 100, 0));
  EXPECT_TRUE(LineContains(7, 5, 5, 5, 5, 5));  // a segment of length 0
  EXPECT_FALSE(LineContains(9, 5, 5, 5, 5, 5));

  // Each HitPixel holds a pixel position and the point index that is reported back.
  const std::vector<HitPixel> pts{{0, 100, 0}, {100, 100, 3}, {200, 50, 4}};
  TraceHitStyle style{LineSolid, MarkerCircle, 7, false, std::nullopt};
  // Markers are checked before lines, so index 3 is returned. A hit on a line gives -1, and a miss
  // gives no value.
  EXPECT_EQ(HitTrace(pts, 5, style, 99, 101), 3);   // marker first, though the line is hit too
  EXPECT_EQ(HitTrace(pts, 5, style, 50, 102), -1);  // the line
  EXPECT_FALSE(HitTrace(pts, 5, style, 50, 104));
  style.lineStyle = LineNone;
  EXPECT_FALSE(HitTrace(pts, 5, style, 50, 102));
  style.stem = true;
  style.stemBaseY = 300;
  // The stem drops from (200, 50) to stemBaseY = 300, and (201, 200) is beside it.
  EXPECT_EQ(HitTrace(pts, 5, style, 201, 200), -1);  // the stem of the last point
  EXPECT_FALSE(HitTrace({}, 0, style, 0, 0));
}

TEST(Strokes, DashPatterns) {
  // Dotted, width 1, factor 1: period 7; 5 pixels is drawn solid, 70 pixels are 10 dots of 2.
  EXPECT_EQ(LinePieces({0, 0, 5, 0}, LineDotted, 1, 1, 1), (std::vector<PixelLine>{{0, 0, 5, 0}}));
  const std::vector<PixelLine> dots = LinePieces({0, 0, 70, 0}, LineDotted, 1, 1, 1);
  ASSERT_EQ(dots.size(), 10u);
  EXPECT_EQ(dots[0], (PixelLine{0, 0, 2, 0}));
  EXPECT_EQ(dots[9], (PixelLine{63, 0, 65, 0}));
  // Dash-dot at factor 2: period 38, dash 16, gap 4 (not scaled), dot 4; pen 2 moves by 1.
  EXPECT_EQ(DashPeriod(LineDashDot, 1, 2), 38);
  // The length is 380, which is 10 periods of 38 with a dash and a dot each, so 20 pieces. Pen 2
  // shifts the start from (1, 1) to (0, 0).
  const std::vector<PixelLine> dd = LinePieces({1, 1, 381, 1}, LineDashDot, 1, 2, 2);
  ASSERT_EQ(dd.size(), 20u);
  EXPECT_EQ(dd[0], (PixelLine{0, 0, 16, 0}));
  EXPECT_EQ(dd[1], (PixelLine{20, 0, 24, 0}));
  EXPECT_EQ(dd[2], (PixelLine{38, 0, 54, 0}));
  // Dashed: period 17, dash 8; the pattern follows a sloped segment.
  const std::vector<PixelLine> dashes = LinePieces({0, 0, 0, -51}, LineDashed, 1, 1, 1);
  ASSERT_EQ(dashes.size(), 3u);
  EXPECT_EQ(dashes[1], (PixelLine{0, -17, 0, -25}));
  // Solid is one line moved by half the pen; no line and unknown styles draw nothing.
  EXPECT_EQ(LinePieces({10, 10, 20, 20}, LineSolid, 4, 1, 4), (std::vector<PixelLine>{{8, 8, 18, 18}}));
  EXPECT_TRUE(LinePieces({0, 0, 50, 0}, LineNone, 1, 1, 1).empty());
  // 9 is not a known line style.
  EXPECT_TRUE(LinePieces({0, 0, 50, 0}, 9, 1, 1, 1).empty());
  // A period below one pixel draws a solid line.
  EXPECT_EQ(LinePieces({0, 0, 50, 0}, LineDotted, -10, 1, 1).size(), 1u);
}

// Polygons for outlined markers move by half the pen, so a square of size 7 with pen 2 spans 46 to
// 52 around 50. A filled diamond keeps 47 to 53. For the triangle of size 8, the apex is at 60 - 5
// and the base at 60 + 2, with half width 4.
TEST(Strokes, MarkerShapes) {
  const PixelPoint c{50, 60};
  const MarkerShape point = MarkerGeometry(MarkerPoint, 7, false, 2, c, 2);
  EXPECT_EQ(point.kind, MarkerShape::Oval);
  EXPECT_TRUE(point.filled);
  EXPECT_EQ(point.ovalX, 49);
  EXPECT_EQ(point.ovalSize, 6);
  const MarkerShape circle = MarkerGeometry(MarkerCircle, 7, false, 1, c, 1);
  EXPECT_FALSE(circle.filled);
  EXPECT_EQ(circle.ovalX, 47);
  EXPECT_EQ(circle.ovalY, 57);
  EXPECT_EQ(circle.ovalSize, 7);
  const MarkerShape star = MarkerGeometry(MarkerStar, 7, false, 1, c, 1);
  EXPECT_EQ(star.lines, (std::vector<PixelLine>{{47, 57, 53, 63}, {47, 63, 53, 57}, {50, 57, 50, 63}, {47, 60, 53, 60}}));
  EXPECT_EQ(MarkerGeometry(MarkerCross, 7, false, 1, c, 1).lines.size(), 2u);
  EXPECT_EQ(MarkerGeometry(MarkerPlus, 7, false, 1, c, 1).lines[0], (PixelLine{50, 57, 50, 63}));
  // Outlined polygons move by half the pen; filled ones do not.
  const MarkerShape square = MarkerGeometry(MarkerSquare, 7, false, 1, c, 2);
  EXPECT_EQ(square.corners, (std::vector<PixelPoint>{{46, 56}, {46, 62}, {52, 62}, {52, 56}}));
  const MarkerShape diamond = MarkerGeometry(MarkerDiamond, 7, true, 1, c, 2);
  EXPECT_TRUE(diamond.filled);
  EXPECT_EQ(diamond.corners, (std::vector<PixelPoint>{{50, 63}, {53, 60}, {50, 57}, {47, 60}}));
  // Size 8 at factor 1: h 4, a 5, b 2.
  const MarkerShape tri = MarkerGeometry(MarkerTriangle, 8, false, 1, c, 1);
  EXPECT_EQ(tri.corners, (std::vector<PixelPoint>{{50, 55}, {54, 62}, {46, 62}}));
  EXPECT_EQ(MarkerGeometry(MarkerNone, 7, false, 1, c, 1).kind, MarkerShape::None);
  EXPECT_EQ(MarkerGeometry(-3, 7, false, 1, c, 1).kind, MarkerShape::None);
}

// The legend is 92 x 40 and sits 5 in from the box. Example: top right gives x = 100 + 400 - 5 -
// 92 = 403, and the top centre gives 100 + (400 - 92) / 2 = 254. Places 8 and -1 fall back to the
// place-0 position.
TEST(Layout, LegendPlaces) {
  const PixelRect box{100, 50, 400, 300};
  struct PlaceCase {
    int place, x, y;
  };
  // Names 40 wide at factor 1: 40 + 1 + 3 x 5 + 36 = 92 wide; two rows of 15: 40 high.
  const PlaceCase cases[] = {{0, 403, 55}, {1, 105, 55}, {2, 403, 305}, {3, 105, 305}, {4, 254, 55},
                             {5, 254, 305}, {6, 403, 180}, {7, 105, 180}, {8, 403, 55}, {-1, 403, 55}};
  for (const PlaceCase& c : cases) {
    const LegendGeometry g = LayoutLegend(c.place, box, 1, 40, 15, 2);
    EXPECT_EQ(g.width, 92);
    EXPECT_EQ(g.height, 40);
    EXPECT_EQ(g.x, c.x) << c.place;
    EXPECT_EQ(g.y, c.y) << c.place;
  }
  const LegendGeometry g = LayoutLegend(1, box, 1, 40, 15, 2);
  EXPECT_EQ(g.nameRight, 105 + 5 + 40 + 1);
  EXPECT_EQ(g.sampleStart, 151 + 5);
  EXPECT_EQ(g.markerX, 156 + 18);
  const LegendGeometry big = LayoutLegend(0, box, 2, 40, 15, 2);
  EXPECT_EQ(big.margin, 10);
  EXPECT_EQ(big.sampleLength, 72);
  // A box too small cuts the drawn size, not the place.
  const LegendGeometry cut = LayoutLegend(0, {0, 0, 60, 30}, 1, 40, 15, 2);
  EXPECT_EQ(cut.boxWidth, 50);
  EXPECT_EQ(cut.boxHeight, 20);
  EXPECT_EQ(cut.x, 60 - 5 - 92);
}

TEST(Layout, GridsAndCells) {
  // Expected rows and columns for counts 1 to 10. Example: 5 graphs give 2 x 3, and 10 give 3 x 4.
  const std::pair<long long, long long> shapes[] = {{1, 1}, {1, 2}, {2, 2}, {2, 2}, {2, 3},
                                                     {2, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 4}};
  for (long long n = 1; n <= 10; ++n) {
    const GridShape s = NearSquareGrid(n);
    EXPECT_EQ(s.lastRow + 1, shapes[n - 1].first) << n;
    EXPECT_EQ(s.lastColumn + 1, shapes[n - 1].second) << n;
  }
  EXPECT_EQ(GridCell(0, 1, {0, 1}, 1288, 279), (PixelRect{644, 0, 644, 279}));
  EXPECT_EQ(GridCell(2, 0, {2, 0}, 1288, 279), (PixelRect{0, 186, 1288, 93}));
  // Column 2 of 3 across 1000 pixels starts at 1000 * 2 / 3 = 666 and is 1000 / 3 = 333 wide.
  EXPECT_EQ(GridCell(0, 2, {0, 2}, 1000, 10), (PixelRect{666, 0, 333, 10}));
}

TEST(Layout, Margins) {
  MarginInput in;
  in.xTickLabels = in.yTickLabels = true;
  in.tickLabelAscent = 9;
  in.widestYTickLabel = 24;
  // The order is left, top, right, bottom. The left margin is 20 + 4 + 24 = 48, and the bottom is
  // 20 + 3 + 9 = 32.
  EXPECT_EQ(ComputeMargins(in), (Margins{48, 20, 20, 32}));
  in.sf = 2;
  in.title = in.xLabel = in.yLabel = true;
  in.titleAscent = 27.5;
  in.axisLabelAscent = 21;
  in.tickLabelAscent = 18;
  in.xTickLabels = false;
  // Base 40; top 20 + 27.5 + 40; bottom 20 + 21 + 40; left 20 + 21 + 40, then 8 + 24.
  EXPECT_EQ(ComputeMargins(in), (Margins{113, 87, 40, 81}));
}

// The expected value is std::round, which rounds halves away from zero, clamped to plus or minus
// kPixelLimit. NaN and infinity give no pixel.
TEST(PixelMath, RoundPixelRoundsHalvesAwayFromZeroAndHoldsToTheLimit) {
  const double values[] = {0.0,  -0.0, 0.4999999999999999, 0.5, 1.5, 2.5, -0.5, -1.5, -2.49, 7.5000001,
                           1e6 + 0.5, -1e6 - 0.5, 9999999.4, 9999999.5, 1e7, -1e7, 3e9, -3e9};
  for (const double v : values) {
    const double expected = std::clamp(std::round(v), double(-kPixelLimit), double(kPixelLimit));
    EXPECT_EQ(RoundPixel(v), std::optional<int>(static_cast<int>(expected))) << v;
  }
  EXPECT_EQ(RoundPixel(std::nan("")), std::nullopt);
  EXPECT_EQ(RoundPixel(INFINITY), std::nullopt);
}
