/*
 * Works out axis limits, ticks, tick labels and the value-to-pixel mapping for linear and base-10
 * logarithmic axes. FitAxis rounds the data's extent to limits, PlaceTicks puts ticks between
 * those limits and TickLabels turns the ticks into text. AxisMapping converts single values in
 * both directions.
 */
#include "charts/core/AxisMath.h"

#include "charts/core/PixelMath.h"

#include <cmath>
#include <limits>
#include <charconv>

namespace charts {

double Log10(double v) { return std::log10(v); }

bool IsDecadeBoundary(double v) {
  const double l = Log10(v);
  // log10 of 0 is −∞ and log10 of a negative value is NaN, and neither is finite.
  return std::isfinite(l) && std::fabs(l - std::round(l)) < 1e-6;
}

AxisRange DefaultRange(int scaleType) {
  return scaleType == ScaleLog ? AxisRange{1, 10} : AxisRange{-1, 1};
}

double SmallestAbove0(const AxisData& data, double upper) {
  double r = upper;
  for (std::span<const double> values : data)
    for (double v : values)
      if (r > v && v > 0) r = v;
  return r;
}

namespace {

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

void RoundLinear(AxisRange& r) {
  // Equal limits are widened by 1 each way, so 5 gives 4 to 6. Where a step of 1 vanishes against
  // the value, the step becomes a millionth of it.
  if (r.min == r.max) {
    const double v = r.min;
    double d = 1;
    if (v - d == v) d = std::fabs(v) * 1e-6;  // too large for a step of 1 to show
    r.min = std::isfinite(v - d) ? v - d : v;
    r.max = std::isfinite(v + d) ? v + d : v;
  }
  // For 0.13 to 0.5 the span is 0.37, its log −0.43 rounds to 0, the step is 0.1 and the limits
  // become 0.1 to 0.5.
  const double step = std::pow(10.0, std::round(Log10(r.max - r.min)) - 1);
  if (!(std::isfinite(step) && step > 0)) return;
  const AxisRange rounded{std::floor(r.min / step) * step, std::ceil(r.max / step) * step};
  if (Finite(rounded.min, rounded.max) && rounded.min < rounded.max) r = rounded;
}

void RoundLog(AxisRange& r, const AxisData& data) {
  // Data 3 to 250 gives 1 to 1000. A single 5 has its max raised to 50, which gives 1 to 100. Data
  // with no positive value gives 1 to 10.
  double s = SmallestAbove0(data, r.max);
  if (!(s > 0)) s = 1;
  if (!(r.max > s)) r.max = 10 * s;
  double lo = std::pow(10.0, std::floor(Log10(s)));
  double hi = std::pow(10.0, std::ceil(Log10(r.max)));
  // At the ends of the number range the decades may not exist: keep the limits finite.
  if (!(lo > 0 && std::isfinite(lo))) lo = s;
  if (!std::isfinite(hi)) hi = std::numeric_limits<double>::max();
  r = {lo, hi};
}

}  // namespace

std::optional<AxisRange> FitAxis(const AxisData& data, int scaleType) {
  std::optional<AxisRange> r;
  for (std::span<const double> values : data)
    for (double v : values) {
      if (!std::isfinite(v)) continue;
      if (!r) r = AxisRange{v, v};
      if (v < r->min) r->min = v;
      if (v > r->max) r->max = v;
    }
  if (!r) return std::nullopt;
  if (scaleType == ScaleLog)
    RoundLog(*r, data);
  else
    RoundLinear(*r);
  return r;
}

namespace {

void PlaceLogTicks(AxisTicks& t, double max, const AxisData& data) {
  if (!(t.min > 0)) t.min = SmallestAbove0(data, max);
  if (!(t.min > 0) || !(t.min < max) || !std::isfinite(max)) return;
  const double lo = std::floor(Log10(t.min));
  const double hi = std::ceil(Log10(max));
  // Limits 1 and 100 give 1 to 9 and 10 to 90 from the loop, plus 100 as a decade. That is 19
  // ticks, of which TickLabels labels only 1, 10 and 100.
  for (double i = lo; i < hi; ++i)
    for (int j = 1; j <= 9; ++j) {
      const double v = std::pow(10.0, i) * j;
      if (t.min <= v && v <= max) t.major.push_back(v);
    }
  if (IsDecadeBoundary(max)) t.major.push_back(max);
  t.placed = true;
}

void PlaceLinearTicks(AxisTicks& t, double max) {
  const double min = t.min;
  if (!(min < max) || !std::isfinite(max - min)) return;
  const double span = max - min;
  // A tick that only misses zero by rounding is zero.
  auto snapped = [span](double v) { return std::fabs(v) < span * 1e-9 ? 0.0 : v; };
  // Makes 11 majors at tenths of the span and 40 minors at fiftieths, leaving out every fifth
  // minor because a major already stands there.
  for (int k = 0; k <= 10; ++k) t.major.push_back(snapped(span * k / 10 + min));
  for (int k = 0; k <= 50; ++k)
    if (k % 5 != 0) t.minor.push_back(snapped(k * span / 50 + min));
  t.hasMinor = true;
  t.placed = true;
}

}  // namespace

AxisTicks PlaceTicks(double min, double max, int scaleType, const AxisData& data) {
  AxisTicks t;
  t.min = min;
  if (scaleType == ScaleLog)
    PlaceLogTicks(t, max, data);
  else
    PlaceLinearTicks(t, max);
  return t;
}

std::string TickText(double v) {
  // Seven significant digits, no trailing zeros, never "-0"; independent of the locale.
  char buf[40];
  // v == 0 also holds for −0, which is then written as 0. 12345678 comes out as "1.234568e+07".
  const auto r = std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v, std::chars_format::general, 7);
  return std::string(buf, r.ptr);
}

std::vector<std::string> TickLabels(const std::vector<double>& ticks, int scaleType) {
  std::vector<std::string> labels;
  labels.reserve(ticks.size());
  const bool decadesOnly = scaleType == ScaleLog && ticks.size() > 11;
  for (double v : ticks) labels.push_back(!decadesOnly || IsDecadeBoundary(v) ? TickText(v) : "");
  return labels;
}

std::optional<int> AxisMapping::ToPixel(double v) const {
  double a = min, b = max;
  if (scaleType == ScaleLog) {
    a = Log10(min);
    b = Log10(max);
    v = Log10(v);
  }
  // With linear min 0, max 10, origin 100 and extent −50, the value 4 lands at 4 × −5 + 100 = 80.
  // A log axis does the same on log10 of the limits and the value.
  return RoundPixel((v - a) * (extent / (b - a)) + origin);
}

double AxisMapping::ToValue(double pixel) const {
  const double d = pixel - origin;
  if (scaleType == ScaleLog) {
    const double a = Log10(min), b = Log10(max);
    const double g = extent / (b - a);
    return std::pow(10.0, (a * g + d) / g);
  }
  const double g = extent / (max - min);
  // The inverse: pixel 80 gives d −20 and g −5, and 0 + 4 = 4.
  return (min * g + d) / g;
}

}  // namespace charts
