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
  if (!std::isfinite(v)) return std::nullopt;
  return Bounded(std::round(v));
}

int TruncOr0(double v) { return TruncPixel(v).value_or(0); }

double EffectiveScale(double sf) { return (std::isfinite(sf) && sf > 0) ? sf : 1.0; }

}  // namespace charts
