#pragma once

#include "charts/core/ChartTypes.h"

#include <optional>

namespace charts {

// The largest number of graphs one figure holds.
constexpr long long kMaxGraphs = 4096;

// The shape of a figure's grid: upper row and column indexes (count minus 1).
struct GridShape {
  long long lastRow = 0, lastColumn = 0;
};
// The near-square grid for `count` graphs: 1 -> 1x1, 2 -> 1x2, 3..4 -> 2x2, 5..6 -> 2x3,
// 7..9 -> 3x3, 10 -> 3x4.
GridShape NearSquareGrid(long long count);

// The cell of row i, column j in a surface of width w and height h; the products are formed
// before dividing, so cells do not accumulate rounding.
PixelRect GridCell(long long i, long long j, const GridShape& shape, int w, int h);

// The margins between a graph's cell and its plot box, worked out from the texts to draw.
struct MarginInput {
  double sf = 1;
  bool title = false;
  double titleAscent = 0;
  bool xLabel = false, yLabel = false;
  double axisLabelAscent = 0;
  bool xTickLabels = false;  // two or more x tick labels
  bool yTickLabels = false;  // two or more y tick labels
  double tickLabelAscent = 0;
  int widestYTickLabel = 0;
};
struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Margins&) const = default;
};
Margins ComputeMargins(const MarginInput& in);

// A legend's places inside the plot box.
enum LegendPlace : int {
  LegendTopRight = 0, LegendTopLeft, LegendBottomRight, LegendBottomLeft, LegendTopCentre,
  LegendBottomCentre, LegendMiddleRight, LegendMiddleLeft
};
struct LegendGeometry {
  int x = 0, y = 0;                // top-left corner
  int width = 0, height = 0;       // full size, used for the place
  int boxWidth = 0, boxHeight = 0; // the box as drawn, cut to the plot box
  int margin = 0;
  int nameRight = 0;               // where every name ends
  int sampleStart = 0, sampleLength = 0, markerX = 0;
  int rowHeight = 0;
};
// `nameWidth`: the widest trace name; `rowHeight`: one text line; `rows`: visible traces.
LegendGeometry LayoutLegend(int place, const PixelRect& box, double sf, int nameWidth, int rowHeight,
                            int rows);

}  // namespace charts
