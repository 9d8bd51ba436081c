#pragma once

#include <cmath>
#include <optional>

namespace charts {

// A finite number as a whole pixel, truncated toward zero and bounded by kPixelLimit;
// nothing for a number that is not finite.
std::optional<int> TruncPixel(double v);
// The same, rounded to the nearest whole number (halves away from zero).
std::optional<int> RoundPixel(double v);
// Truncated pixel, with 0 for a number that is not finite.
int TruncOr0(double v);

// The scaling factor that drawing uses: a factor that is not a positive finite number counts as 1.
double EffectiveScale(double sf);

}  // namespace charts
