#pragma once

#include <cstdint>

namespace charts {

// A 24-bit RGB colour, 0xRRGGBB.
using Color = std::uint32_t;

struct PointD {
  double x = 0;
  double y = 0;
  bool operator==(const PointD&) const = default;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const PixelLine&) const = default;
};

struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Axis limits of a graph in data units.
struct Limits {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Line styles and marker styles of a trace.
enum LineStyleCode : int { LineSolid = 0, LineDotted = 1, LineDashDot = 2, LineDashed = 3, LineNone = 4 };
enum MarkerStyleCode : int {
  MarkerPoint = 0, MarkerCircle, MarkerCross, MarkerPlus, MarkerStar, MarkerSquare, MarkerDiamond,
  MarkerTriangle, MarkerNone
};

// Every pixel coordinate stays within this bound, so later integer sums cannot overflow.
constexpr int kPixelLimit = 10'000'000;

}  // namespace charts
