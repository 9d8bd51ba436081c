#pragma once

#include "charts/core/ChartTypes.h"

#include <vector>

namespace charts {

// The pieces of one segment in a line style, in whole pixels. The ends are first moved up
// and left by half the pen width (so that a pen that hangs right of and below its line is
// centred on it). Solid gives one piece, no line none; dotted, dash-dot and dashed repeat
// their pattern from the first end, and a segment no longer than one period (or a period
// below one pixel) is drawn solid.
std::vector<PixelLine> LinePieces(PixelLine seg, int lineStyle, int lineWidth, double sf,
                                  double penWidth);
// The same into `out`, which is emptied first (so that a caller can reuse one buffer).
void LinePiecesInto(std::vector<PixelLine>& out, PixelLine seg, int lineStyle, int lineWidth, double sf,
                    double penWidth);

// The pattern period of a dashed style in pixels (0 for solid and no line).
int DashPeriod(int lineStyle, int lineWidth, double sf);

// One marker as drawing primitives.
struct MarkerShape {
  enum Kind { None, Oval, Lines, Polygon } kind = None;
  bool filled = false;
  double ovalX = 0, ovalY = 0, ovalSize = 0;
  std::vector<PixelLine> lines;
  std::vector<PixelPoint> corners;
};
MarkerShape MarkerGeometry(int markerStyle, int markerSize, bool solid, double sf, PixelPoint centre,
                           double penWidth);

// The half-pen offset that corrects for a pen that hangs right of and below its line.
int PenOffset(double penWidth);

}  // namespace charts
