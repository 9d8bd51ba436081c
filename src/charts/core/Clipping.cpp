/*
 * Cuts segments in data units to a graph's limit box and tests pixels against a trace's markers,
 * segments and stems. ClipSegment rejects a segment whose ends both lie beyond one edge. It
 * replaces each end outside the box with the point where the segment meets the box, found by
 * FindEdgePoint. The pixel tests allow 3 pixels around markers and lines.
 */
#include "charts/core/Clipping.h"

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

bool Between(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }
bool Within(double v, double lo, double hi) { return lo <= v && v <= hi; }

std::optional<PointD> VerticalEdgePoint(PointD p1, const Limits& lim) {
  // A vertical segment is cut by moving the outside end up or down onto the edge it lies beyond.
  if (!Within(p1.x, lim.minX, lim.maxX)) return std::nullopt;
  if (p1.y < lim.minY) return PointD{p1.x, lim.minY};
  if (p1.y > lim.maxY) return PointD{p1.x, lim.maxY};
  return p1;
}

std::optional<PointD> SlopedEdgePoint(PointD p1, PointD p2, const Limits& lim) {
  // The line y = kx + c through both points is intersected with each edge. From (−1, 0) to (1, 2)
  // within limits 0 to 10, k is 1, c is 1, and the left edge is met at (0, 1).
  const double k = (p2.y - p1.y) / (p2.x - p1.x);
  const double c = p1.y - k * p1.x;
  const double yLeft = k * lim.minX + c, yRight = k * lim.maxX + c;
  const double xBottom = (lim.minY - c) / k, xTop = (lim.maxY - c) / k;
  auto onBottom = [&]() -> std::optional<PointD> {
    if (Within(xBottom, lim.minX, lim.maxX)) return PointD{xBottom, lim.minY};
    return std::nullopt;
  };
  auto onTop = [&]() -> std::optional<PointD> {
    if (Within(xTop, lim.minX, lim.maxX)) return PointD{xTop, lim.maxY};
    return std::nullopt;
  };
  auto onLeft = [&]() -> std::optional<PointD> {
    if (Within(yLeft, lim.minY, lim.maxY)) return PointD{lim.minX, yLeft};
    return std::nullopt;
  };
  auto onRight = [&]() -> std::optional<PointD> {
    if (Within(yRight, lim.minY, lim.maxY)) return PointD{lim.maxX, yRight};
    return std::nullopt;
  };
  auto fromSide = [&](double ySide, double xSide) -> std::optional<PointD> {
    // Where the line meets the side edge outside the y range, it enters through the bottom or top
    // edge instead.
    if (ySide < lim.minY) return onBottom();
    if (ySide > lim.maxY) return onTop();
    if (Within(ySide, lim.minY, lim.maxY)) return PointD{xSide, ySide};
    return std::nullopt;
  };
  if (p1.x < lim.minX) return fromSide(yLeft, lim.minX);
  if (p1.x > lim.maxX) return fromSide(yRight, lim.maxX);
  // An end within the x range but below or above the box enters through the bottom or top edge, or
  // through a side when that crossing lies beyond it.
  if (p1.y < lim.minY) {
    if (xBottom < lim.minX) return onLeft();
    if (xBottom > lim.maxX) return onRight();
    return onBottom();
  }
  if (p1.y > lim.maxY) {
    if (xTop < lim.minX) return onLeft();
    if (xTop > lim.maxX) return onRight();
    return onTop();
  }
  return p1;
}

bool Finite(PointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

std::optional<PointD> FindEdgePoint(PointD p1, PointD p2, const Limits& lim) {
  // A vertical segment has no slope: it can only enter through the top or bottom edge.
  const std::optional<PointD> e =
      p1.x == p2.x ? VerticalEdgePoint(p1, lim) : SlopedEdgePoint(p1, p2, lim);
  // The point must lie between the two ends, otherwise the segment passes by the box. A crossing
  // that is not finite is refused too.
  if (!e || !Finite(*e) || !Between(e->x, p1.x, p2.x) || !Between(e->y, p1.y, p2.y))
    return std::nullopt;
  return e;
}

bool InsideLimits(double x, double y, const Limits& lim) {
  return Within(x, lim.minX, lim.maxX) && Within(y, lim.minY, lim.maxY);
}

std::optional<ClippedSegment> ClipSegment(PointD a, PointD b, const Limits& lim) {
  if (!Finite(a) || !Finite(b)) return std::nullopt;
  if ((a.x < lim.minX && b.x < lim.minX) || (a.x > lim.maxX && b.x > lim.maxX) ||
      (a.y < lim.minY && b.y < lim.minY) || (a.y > lim.maxY && b.y > lim.maxY))
    return std::nullopt;
  // a is cut first, so b is cut toward the already clipped end.
  if (!InsideLimits(a.x, a.y, lim)) {
    const std::optional<PointD> e = FindEdgePoint(a, b, lim);
    if (!e) return std::nullopt;
    a = *e;
  }
  if (!InsideLimits(b.x, b.y, lim)) {
    const std::optional<PointD> e = FindEdgePoint(b, a, lim);
    if (!e) return std::nullopt;
    return ClippedSegment{*e, a};
  }
  return ClippedSegment{a, b};
}

bool MarkerContains(double px, double py, double mx, double my, int markerStyle, int markerSize) {
  // The half-size is half the marker size but at least 3, and 3 with no marker. Size 10 gives a
  // half-size of 5.
  const double half = markerStyle == MarkerNone ? 3 : std::max(3, markerSize / 2);
  return std::fabs(mx - px) <= half && std::fabs(my - py) <= half;
}

bool LineContains(double px, double py, double x1, double y1, double x2, double y2) {
  const double len = std::hypot(x2 - x1, y2 - y1);
  // The cross product divided by the length is the distance from the line. The distances to the
  // two ends limit the test to the segment itself, and a zero-length segment reduces to a point
  // within 3.
  if (len > 0 && std::fabs((x2 - x1) * (y1 - py) - (y2 - y1) * (x1 - px)) / len >= 3) return false;
  return std::hypot(px - x1, py - y1) <= len + 3 && std::hypot(px - x2, py - y2) <= len + 3;
}

std::optional<long long> HitTrace(const std::vector<HitPixel>& points, long long pointCount,
                                  const TraceHitStyle& style, double px, double py) {
  // Markers are tested first and return their point's index. Segments and stems only report -1.
  for (const HitPixel& p : points)
    if (MarkerContains(px, py, p.x, p.y, style.markerStyle, style.markerSize)) return p.index;
  if (style.lineStyle != LineNone && pointCount >= 2)
    for (size_t i = 1; i < points.size(); ++i)
      if (LineContains(px, py, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y)) return -1;
  if (style.stem && style.stemBaseY)
    for (const HitPixel& p : points)
      if (LineContains(px, py, p.x, *style.stemBaseY, p.x, p.y)) return -1;
  return std::nullopt;
}

}  // namespace charts
