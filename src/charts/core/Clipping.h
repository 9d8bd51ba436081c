#pragma once

#include "charts/core/ChartTypes.h"

#include <optional>
#include <vector>

namespace charts {

// Where the segment from p1 (outside the limits) toward p2 enters the limits rectangle, by
// straight-line interpolation in data units; p1 itself when it lies inside. Nothing when the
// segment misses the rectangle or the point found does not lie between the two ends.
std::optional<PointD> FindEdgePoint(PointD p1, PointD p2, const Limits& lim);

// The part of the segment a -> b that lies within the limits, as the two ends to draw
// between. When b lies outside, the piece runs from b's edge point back to a, which sets
// where a dash pattern starts. Nothing when no part is visible or a coordinate is not finite.
struct ClippedSegment {
  PointD from, to;
};
std::optional<ClippedSegment> ClipSegment(PointD a, PointD b, const Limits& lim);

// True when (x, y) lies within the limits, bounds included.
bool InsideLimits(double x, double y, const Limits& lim);

// Hit tests in pixels. A marker is hit within max(3, size \ 2) pixels (3 without a marker);
// a segment within 3 pixels of its line and of its extent.
bool MarkerContains(double px, double py, double mx, double my, int markerStyle, int markerSize);
bool LineContains(double px, double py, double x1, double y1, double x2, double y2);

// One point of a trace as hit-tested: its pixel and its data index.
struct HitPixel {
  int x = 0, y = 0;
  long long index = 0;
};
struct TraceHitStyle {
  int lineStyle = LineSolid;
  int markerStyle = MarkerNone;
  int markerSize = 7;
  bool stem = false;
  std::optional<int> stemBaseY;  // pixel row of y = 0
};
// Markers first (the hit point's index), then segments, then stems (index -1).
// `points` are the trace's pixels without consecutive repeats; `pointCount` its data points.
std::optional<long long> HitTrace(const std::vector<HitPixel>& points, long long pointCount,
                                  const TraceHitStyle& style, double px, double py);

}  // namespace charts
