#include "charts/core/PixelMath.h"

#include "charts/core/ChartTypes.h"

#include <algorithm>

namespace charts {

namespace {
int Bounded(double v) {
  return static_cast<int>(std::clamp(v, double(-kPixelLimit), double(kPixelLimit)));
}
}  // namespace

std::optional<int> TruncPixel(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return Bounded(std::trunc(v));
}

std::optional<int> RoundPixel(double v) {
  // Halves away from zero, as std::round, without its library call: a dense chart
  // (a point and a tick per segment of a long session) maps hundreds of thousands
  // of values a paint.
  if (std::fabs(v) < kPixelLimit) {
    const auto whole = static_cast<int>(v);  // toward zero
    const double rest = v - whole;
    return whole + (rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0);
  }
  if (!std::isfinite(v)) return std::nullopt;
  return Bounded(std::round(v));
}

int TruncOr0(double v) { return TruncPixel(v).value_or(0); }

double EffectiveScale(double sf) { return (std::isfinite(sf) && sf > 0) ? sf : 1.0; }

}  // namespace charts
