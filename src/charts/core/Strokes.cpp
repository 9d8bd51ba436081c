/*
 * Turns a segment and a marker into whole-pixel drawing primitives. LinePiecesInto shifts the
 * segment by PenOffset, then keeps it whole or cuts it into its style's pattern repeated every
 * DashPeriod pixels. MarkerGeometry builds an oval, lines or a polygon around a centre.
 */
#include "charts/core/Strokes.h"

#include "charts/core/PixelMath.h"

#include <cmath>

namespace charts {

// Width 3 gives 1; width 1 gives 0.
int PenOffset(double penWidth) { return TruncOr0(penWidth) / 2; }

// With width 1 and sf 1, the periods are 7 for dotted, 19 for dash-dot and 17 for dashed.
int DashPeriod(int lineStyle, int lineWidth, double sf) {
  switch (lineStyle) {
    case LineDotted: return TruncOr0(sf * (lineWidth + 6.0));
    case LineDashDot: return TruncOr0(sf * (lineWidth + 18.0));
    case LineDashed: return TruncOr0(sf * (lineWidth + 16.0));
    default: return 0;
  }
}

std::vector<PixelLine> LinePieces(PixelLine seg, int lineStyle, int lineWidth, double sf,
                                  double penWidth) {
  std::vector<PixelLine> out;
  LinePiecesInto(out, seg, lineStyle, lineWidth, sf, penWidth);
  return out;
}

void LinePiecesInto(std::vector<PixelLine>& pieces, PixelLine seg, int lineStyle, int lineWidth, double sf,
                    double penWidth) {
  pieces.clear();
  const int off = PenOffset(penWidth);
  seg = {seg.x1 - off, seg.y1 - off, seg.x2 - off, seg.y2 - off};
  // A style outside the range LineSolid to LineDashed leaves `pieces` empty.
  if (lineStyle < LineSolid || lineStyle > LineDashed) return;
  const int period = DashPeriod(lineStyle, lineWidth, sf);
  const double dx = double(seg.x2) - seg.x1, dy = double(seg.y2) - seg.y1;
  if (lineStyle == LineSolid || period < 1 || std::hypot(dx, dy) <= period) {
    pieces.push_back(seg);
    return;
  }
  const double len = std::hypot(dx, dy);

  // Distances along the segment of the pieces drawn in one period.
  struct Span {
    double from, to;
  };
  std::vector<Span> pattern;
  // A dot is 2 and a dash 8 pixels, each times sf; in dash-dot the dot starts 4 pixels after the
  // dash ends.
  const int dot = TruncOr0(2 * sf), dash = TruncOr0(8 * sf);
  if (lineStyle == LineDotted) pattern = {{0, double(dot)}};
  if (lineStyle == LineDashed) pattern = {{0, double(dash)}};
  if (lineStyle == LineDashDot) pattern = {{0, double(dash)}, {dash + 4.0, dash + 4.0 + dot}};

  auto at = [&](double t) {
    // Each distance is interpolated along the shifted segment and rounded; a result that is not
    // finite falls back to the first end.
    return PixelPoint{RoundPixel(seg.x1 + t / len * dx).value_or(seg.x1),
                      RoundPixel(seg.y1 + t / len * dy).value_or(seg.y1)};
  };
  // The number of periods is rounded: a 50 pixel dashed segment with period 17 gives round(2.94) =
  // 3 dashes, at 0-8, 17-25 and 34-42.
  const long long n = std::llround(len / period);
  pieces.reserve(size_t(n) * pattern.size());
  for (long long j = 0; j < n; ++j) {
    const double s = double(j) * period;
    for (const Span& p : pattern) {
      const PixelPoint a = at(s + p.from), b = at(s + p.to);
      pieces.push_back({a.x, a.y, b.x, b.y});
    }
  }
}

MarkerShape MarkerGeometry(int markerStyle, int markerSize, bool solid, double sf, PixelPoint c,
                           double penWidth) {
  MarkerShape m;
  // Styles from MarkerCross to MarkerTriangle take the pen shift, except filled ones from
  // MarkerSquare up.
  const bool outlined = markerStyle >= MarkerCross && markerStyle <= MarkerTriangle &&
                        !(solid && markerStyle >= MarkerSquare);
  if (outlined) {
    const int off = PenOffset(penWidth);
    c = {c.x - off, c.y - off};
  }
  // The half size uses integer division: size 7 with sf 1 gives h = 3 and d = 7.
  const int h = TruncOr0(sf * (markerSize / 2));
  const int d = TruncOr0(sf * markerSize);
  const int x = c.x, y = c.y;
  const PixelLine diag1{x - h, y - h, x + h, y + h}, diag2{x - h, y + h, x + h, y - h};
  const PixelLine vert{x, y - h, x, y + h}, horiz{x - h, y, x + h, y};
  switch (markerStyle) {
    case MarkerPoint:
      // A point is always a filled oval 3 times sf across, whatever the size.
      m = {MarkerShape::Oval, true, x - 1.0, y - 1.0, 3 * sf, {}, {}};
      break;
    case MarkerCircle:
      m = {MarkerShape::Oval, solid, double(x - h), double(y - h), double(d), {}, {}};
      break;
    case MarkerCross: m = {MarkerShape::Lines, false, 0, 0, 0, {diag1, diag2}, {}}; break;
    case MarkerPlus: m = {MarkerShape::Lines, false, 0, 0, 0, {vert, horiz}, {}}; break;
    case MarkerStar: m = {MarkerShape::Lines, false, 0, 0, 0, {diag1, diag2, vert, horiz}, {}}; break;
    case MarkerSquare:
      m = {MarkerShape::Polygon, solid, 0, 0, 0, {}, {{x - h, y - h}, {x - h, y + h}, {x + h, y + h}, {x + h, y - h}}};
      break;
    case MarkerDiamond:
      m = {MarkerShape::Polygon, solid, 0, 0, 0, {}, {{x, y + h}, {x + h, y}, {x, y - h}, {x - h, y}}};
      break;
    case MarkerTriangle: {
      // Size 7 with sf 1: the apex is 4 pixels above the centre, the base 2 below and the half
      // width 3.
      const int a = TruncOr0(sf * double((2LL * markerSize) / 3));
      const int b = TruncOr0(sf * (markerSize / 3));
      m = {MarkerShape::Polygon, solid, 0, 0, 0, {}, {{x, y - a}, {x + h, y + b}, {x - h, y + b}}};
      break;
    }
    // Other styles, such as MarkerNone, keep Kind None.
    default: break;
  }
  return m;
}

}  // namespace charts
