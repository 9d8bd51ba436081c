#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace charts {

// The data of one axis: for each trace, its values on that axis.
using AxisData = std::vector<std::span<const double>>;

enum ScaleType : int { ScaleLinear = 0, ScaleLog = 1 };

struct AxisRange {
  double min = 0;
  double max = 0;
};

// Base-10 logarithm.
double Log10(double v);
// True when v is a whole power of ten within 1e-6 in the exponent; false for 0 and below.
bool IsDecadeBoundary(double v);

// Limits of an axis that has no data: -1 to 1 linear, 1 to 10 logarithmic.
AxisRange DefaultRange(int scaleType);

// The smallest positive value below `upper`, or `upper` itself when there is none.
double SmallestAbove0(const AxisData& data, double upper);

// Limits fitted to the data, rounded outwards: on a linear axis to a tenth of the power of
// ten nearest the span, on a logarithmic axis to whole decades from the smallest positive
// value. Values that are not finite are left out; nothing when no finite value remains.
std::optional<AxisRange> FitAxis(const AxisData& data, int scaleType);

// The ticks of an axis with the given limits.
struct AxisTicks {
  double min = 0;                // the lower limit, raised on a log axis that started at 0 or below
  bool placed = false;           // false: the limits allow no ticks; old labels stay
  std::vector<double> major;
  bool hasMinor = false;         // minor ticks are made on linear axes only
  std::vector<double> minor;
};
AxisTicks PlaceTicks(double min, double max, int scaleType, const AxisData& data);

// The label text of a tick value.
std::string TickText(double v);
// Labels of a set of major ticks: on a log axis with 12 or more ticks only decades are labelled.
std::vector<std::string> TickLabels(const std::vector<double>& ticks, int scaleType);

// The mapping of one axis between data values and pixels: `min` lies at pixel `origin`,
// `max` at `origin + extent` (a negative extent for axes that grow upwards).
struct AxisMapping {
  double min = 0, max = 1;
  int scaleType = ScaleLinear;
  double origin = 0;
  double extent = 0;

  // Nothing when the result is not a finite number (equal limits, a value or limit of 0
  // or below on a log axis).
  std::optional<int> ToPixel(double v) const;
  double ToValue(double pixel) const;
};

}  // namespace charts
