/*
 * Lays out a figure in pixels: the near-square grid of graph cells, each cell's rectangle, the
 * margins that leave room for texts around a plot box, and a legend's place and parts inside that
 * box. Each function is a pure calculation over its arguments.
 */
#include "charts/core/Layout.h"

#include "charts/core/PixelMath.h"

#include <algorithm>
#include <cmath>

namespace charts {

// Example: 5 gives round(sqrt 5) = 2 rows and ceil(5 / 2) = 3 columns; a count of 0 clamps both
// indexes to 0, which is one cell.
GridShape NearSquareGrid(long long count) {
  const double k = double(count);
  const double rows = std::round(std::sqrt(k));
  GridShape s;
  s.lastRow = std::max(0LL, static_cast<long long>(rows - 1));
  const double columns = std::ceil(k / double(s.lastRow + 1));
  s.lastColumn = std::max(0LL, static_cast<long long>(columns - 1));
  return s;
}

// With w = 100 and 3 columns, cells start at x 0, 33 and 66, each 33 wide.
PixelRect GridCell(long long i, long long j, const GridShape& shape, int w, int h) {
  const double cols = double(shape.lastColumn + 1), rows = double(shape.lastRow + 1);
  return {TruncOr0(double(j) * w / cols), TruncOr0(double(i) * h / rows), TruncOr0(w / cols),
          TruncOr0(h / rows)};
}

// Each present text adds its ascent and a scaled gap to its side, truncating at every step; right
// keeps the base. With sf 1 and a 12.5 title ascent, top = trunc(10 + 12.5 + 20) = 42.
Margins ComputeMargins(const MarginInput& in) {
  const int e = TruncOr0(20 * in.sf);
  Margins m{e, e, e, e};
  if (in.title) m.top = TruncOr0(10 * in.sf + (in.titleAscent + m.top));
  if (in.xLabel) m.bottom = TruncOr0(10 * in.sf + (in.axisLabelAscent + m.bottom));
  if (in.yLabel) m.left = TruncOr0(10 * in.sf + (in.axisLabelAscent + m.left));
  if (in.xTickLabels) m.bottom = TruncOr0(3 * in.sf + (in.tickLabelAscent + m.bottom));
  if (in.yTickLabels) m.left = TruncOr0(4 * in.sf + (double(m.left) + in.widestYTickLabel));
  return m;
}

LegendGeometry LayoutLegend(int place, const PixelRect& box, double sf, int nameWidth, int rowHeight,
                            int rows) {
  LegendGeometry g;
  const int m = TruncOr0(5 * sf);
  const int sample = TruncOr0(36 * sf);
  // Margin, name, one pixel, margin, sample, margin: sf 1 and a 40 pixel name give 92. Both sizes
  // are summed in long long, so large inputs clamp instead of overflowing int.
  const long long wl = (long long)nameWidth + 1 + 3LL * m + sample;
  const long long hl = (long long)rows * rowHeight + 2LL * m;
  g.width = int(std::clamp<long long>(wl, -kPixelLimit, kPixelLimit));
  g.height = int(std::clamp<long long>(hl, -kPixelLimit, kPixelLimit));
  g.margin = m;
  g.rowHeight = rowHeight;
  const int right = box.left + box.width - m - g.width;
  const int bottom = box.top + box.height - m - g.height;
  const int centreX = box.left + box.width / 2 - g.width / 2;
  const int middleY = box.top + box.height / 2 - g.height / 2;
  const int left = box.left + m, top = box.top + m;
  switch (place) {
    case LegendTopLeft: g.x = left, g.y = top; break;
    case LegendBottomRight: g.x = right, g.y = bottom; break;
    case LegendBottomLeft: g.x = left, g.y = bottom; break;
    case LegendTopCentre: g.x = centreX, g.y = top; break;
    case LegendBottomCentre: g.x = centreX, g.y = bottom; break;
    case LegendMiddleRight: g.x = right, g.y = middleY; break;
    case LegendMiddleLeft: g.x = left, g.y = middleY; break;
    // LegendTopRight and any unknown place go top right.
    default: g.x = right, g.y = top; break;
  }
  g.boxWidth = std::min(g.width, box.width - 2 * m);
  g.boxHeight = std::min(g.height, box.height - 2 * m);
  g.nameRight = g.x + m + nameWidth + 1;
  g.sampleStart = g.nameRight + m;
  g.sampleLength = sample;
  g.markerX = g.sampleStart + sample / 2;
  return g;
}

}  // namespace charts
