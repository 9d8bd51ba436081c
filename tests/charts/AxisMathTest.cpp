/*
 * Tests the chart axis math: FitAxis picks axis limits from traces of values, PlaceTicks puts
 * major and minor ticks between limits, TickLabels and TickText turn ticks into label text, and
 * AxisMapping converts between values and pixels both ways. Each test builds its traces with Data,
 * calls one function, and checks the result against worked numbers, including empty, non-finite
 * and extreme inputs.
 */
#include "charts/core/AxisMath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace charts;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One worked case for FitAxis: the traces, the scale, and the limits expected within 1e-9.
struct FitCase {
  const char* name;
  std::vector<std::vector<double>> traces;
  int scale;
  double min, max;
};

// Keeps one trace per inner vector, in order; an empty inner vector stays an empty trace, which
// the "first trace empty" case relies on.
AxisData Data(const std::vector<std::vector<double>>& traces) {
  AxisData d;
  for (const auto& t : traces) d.emplace_back(t);
  return d;
}
}  // namespace

// For example, 3..47 on a linear scale is expected to widen to 0..50, and 0.03..470 on a log scale
// to the enclosing decades 0.01..1000.
TEST(AxisFit, WorkedValues) {
  const FitCase cases[] = {
      {"linear 3..47", {{3, 20, 47}}, ScaleLinear, 0, 50},
      {"linear 0..9", {{0, 9}}, ScaleLinear, 0, 9},
      {"linear all 5", {{5, 5, 5}}, ScaleLinear, 4, 6},
      {"linear over traces", {{3}, {-12, 4}}, ScaleLinear, -12, 4},
      {"linear negative span", {{-0.37, -0.02}}, ScaleLinear, -0.4, 0},
      {"log 0.03..470", {{0.03, 470}}, ScaleLog, 0.01, 1000},
      {"log all 5", {{5, 5}}, ScaleLog, 1, 100},
      {"log upper limit exactly 1000 is decade 3", {{2, 1000}}, ScaleLog, 1, 1000},
      {"log without positive data", {{-3, 0}}, ScaleLog, 1, 10},
      {"first trace empty: seeds from the next", {{}, {3, 47}}, ScaleLinear, 0, 50},
      {"values that are not finite are left out", {{kNaN, 3, kInf, 47, -kInf}}, ScaleLinear, 0, 50},
  };
  for (const FitCase& c : cases) {
    // All cases run in one test, so the case name labels any failure.
    SCOPED_TRACE(c.name);
    const std::optional<AxisRange> r = FitAxis(Data(c.traces), c.scale);
    // Stops at a case with no range, since r is dereferenced below.
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->min, c.min, 1e-9);
    EXPECT_NEAR(r->max, c.max, 1e-9);
  }
}

// FitAxis gives no range when no finite point exists; the defaults (linear -1..1, log 1..10) come
// only from DefaultRange.
TEST(AxisFit, NoPointsTakesNoDefaultsHere) {
  EXPECT_FALSE(FitAxis({}, ScaleLinear));
  EXPECT_FALSE(FitAxis(Data({{}, {}}), ScaleLog));
  EXPECT_FALSE(FitAxis(Data({{kNaN}}), ScaleLinear));
  EXPECT_EQ(DefaultRange(ScaleLinear).min, -1);
  EXPECT_EQ(DefaultRange(ScaleLinear).max, 1);
  EXPECT_EQ(DefaultRange(ScaleLog).min, 1);
  EXPECT_EQ(DefaultRange(ScaleLog).max, 10);
}

// Values at the edge of double range must still give finite limits with min below max, and a
// positive min on a log scale.
TEST(AxisFit, ExtremeDataKeepsFiniteDistinctLimits) {
  for (const auto& traces : std::vector<std::vector<std::vector<double>>>{
           {{1e17}}, {{-1e308, 1e308}}, {{1e308}}, {{5e-324}}, {{1.7e308, 1.7e308}}}) {
    for (int scale : {ScaleLinear, ScaleLog}) {
      const std::optional<AxisRange> r = FitAxis(Data(traces), scale);
      ASSERT_TRUE(r);
      EXPECT_TRUE(std::isfinite(r->min) && std::isfinite(r->max));
      EXPECT_LT(r->min, r->max);
      if (scale == ScaleLog) {
        EXPECT_GT(r->min, 0);
      }
    }
  }
}

TEST(AxisTicksTest, LinearDefaults) {
  const AxisTicks t = PlaceTicks(-1, 1, ScaleLinear, {});
  ASSERT_TRUE(t.placed);
  ASSERT_EQ(t.major.size(), 11u);
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(t.major[k], -1 + 0.2 * k, 1e-12);
  // Compared exactly, not within a tolerance, so the label reads "0" and not a tiny negative
  // number.
  EXPECT_EQ(t.major[5], 0.0);  // exactly zero, labelled "0"
  EXPECT_EQ(TickLabels(t.major, ScaleLinear)[4], "-0.2");
  ASSERT_TRUE(t.hasMinor);
  ASSERT_EQ(t.minor.size(), 40u);
  EXPECT_NEAR(t.minor[0], -0.96, 1e-12);
  EXPECT_NEAR(t.minor[4], -0.76, 1e-12);  // k = 6: k = 5 is a major tick
}

TEST(AxisTicksTest, LinearEveryFive) {
  const AxisTicks t = PlaceTicks(0, 50, ScaleLinear, {});
  for (int k = 0; k <= 10; ++k) EXPECT_DOUBLE_EQ(t.major[k], 5.0 * k);
}

// Log ticks fall on each whole multiple of the decade inside the limits, e.g. 30..3000 steps by 10
// up to 100, then by 100 up to 1000, then by 1000; log axes get no minors.
TEST(AxisTicksTest, LogSets) {
  struct LogCase {
    double min, max;
    std::vector<double> ticks;
  };
  const LogCase cases[] = {
      {1, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {4, 9, {4, 5, 6, 7, 8, 9}},
      {30, 3000, {30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000}},
  };
  for (const LogCase& c : cases) {
    const AxisTicks t = PlaceTicks(c.min, c.max, ScaleLog, {});
    ASSERT_EQ(t.major.size(), c.ticks.size()) << c.min << ".." << c.max;
    for (size_t i = 0; i < c.ticks.size(); ++i) EXPECT_NEAR(t.major[i], c.ticks[i], 1e-9 * c.ticks[i]);
    EXPECT_FALSE(t.hasMinor);
  }
}

TEST(AxisTicksTest, LogOneToThousandLabelsOnlyDecades) {
  const AxisTicks t = PlaceTicks(1, 1000, ScaleLog, {});
  // Nine ticks in each of the three decades, plus 1000, make 28; with more than eleven, only
  // decade ticks get a label.
  ASSERT_EQ(t.major.size(), 28u);
  const std::vector<std::string> labels = TickLabels(t.major, ScaleLog);
  std::vector<std::string> shown;
  for (const std::string& l : labels)
    if (!l.empty()) shown.push_back(l);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "10", "100", "1000"}));
  // Up to eleven ticks every one is labelled; on a linear axis always.
  EXPECT_EQ(TickLabels({1, 2, 3}, ScaleLog), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(TickLabels(t.major, ScaleLinear)[1], "2");
}

// The smallest positive value in the data, 0.5, becomes the lower limit in place of 0.
TEST(AxisTicksTest, LogLowerLimitAtOrBelowZeroMovesUp) {
  const std::vector<double> values{0.5, 50, -4};
  const AxisTicks t = PlaceTicks(0, 100, ScaleLog, Data({values}));
  EXPECT_DOUBLE_EQ(t.min, 0.5);
  ASSERT_TRUE(t.placed);
  EXPECT_DOUBLE_EQ(t.major.front(), 0.5);
  EXPECT_DOUBLE_EQ(t.major.back(), 100);
  // No positive value: the limit moves to the upper limit and no ticks are made.
  const AxisTicks none = PlaceTicks(-1, 100, ScaleLog, Data({{-3.0}}));
  EXPECT_DOUBLE_EQ(none.min, 100);
  EXPECT_FALSE(none.placed);
}

// Equal, reversed and non-finite limits place no ticks.
TEST(AxisTicksTest, DegenerateLimitsPlaceNothing) {
  for (int scale : {ScaleLinear, ScaleLog}) {
    EXPECT_FALSE(PlaceTicks(5, 5, scale, {}).placed);
    EXPECT_FALSE(PlaceTicks(5, 1, scale, {}).placed);
    EXPECT_FALSE(PlaceTicks(1, kInf, scale, {}).placed);
    EXPECT_FALSE(PlaceTicks(kNaN, 10, scale, {}).placed);
  }
  EXPECT_FALSE(PlaceTicks(-kInf, kInf, ScaleLinear, {}).placed);
  // Both limits are finite, but their span overflows double range.
  EXPECT_FALSE(PlaceTicks(-1.7e308, 1.7e308, ScaleLinear, {}).placed);
}

TEST(AxisMathTest, DecadesAndTexts) {
  EXPECT_TRUE(IsDecadeBoundary(1000));
  EXPECT_TRUE(IsDecadeBoundary(0.01));
  EXPECT_TRUE(IsDecadeBoundary(1));
  EXPECT_FALSE(IsDecadeBoundary(20));
  EXPECT_FALSE(IsDecadeBoundary(0));
  EXPECT_FALSE(IsDecadeBoundary(-10));
  EXPECT_EQ(Log10(1000), 3.0);
  EXPECT_EQ(TickText(0.2), "0.2");
  EXPECT_EQ(TickText(-0.0), "0");
  EXPECT_EQ(TickText(1000), "1000");
  EXPECT_EQ(TickText(12345678), "1.234568e+07");
  // Smallest positive value over all traces (2 here); when none lies below the second argument,
  // that argument is returned, as the next line shows.
  EXPECT_EQ(SmallestAbove0(Data({{5, 2, 0, -1}, {3}}), 4), 2);
  EXPECT_EQ(SmallestAbove0(Data({{5}}), 4), 4);
}

// The pixel is origin + fraction of the range × extent: 20 + 5/10 × 360 = 200; on the log axis 20
// + (1/2) × 360 = 200.
TEST(AxisMapping, BothWays) {
  // Cell left 0, width 401, margins 20 and 20: the box runs from pixel 20 over 360 pixels.
  const AxisMapping x{0, 10, ScaleLinear, 20, 360};
  EXPECT_EQ(x.ToPixel(0), 20);
  EXPECT_EQ(x.ToPixel(5), 200);
  EXPECT_EQ(x.ToPixel(10), 380);
  EXPECT_DOUBLE_EQ(x.ToValue(200), 5);
  const AxisMapping logX{1, 100, ScaleLog, 20, 360};
  EXPECT_EQ(logX.ToPixel(10), 200);
  EXPECT_NEAR(logX.ToValue(200), 10, 1e-12);
  // Top 0, height 300, margins 30 and 40: bottom row 259, extent 1 - 230.
  const AxisMapping y{0, 10, ScaleLinear, 259, -229};
  EXPECT_EQ(y.ToPixel(0), 259);
  EXPECT_EQ(y.ToPixel(10), 30);
  // 259 + 2/10 × (-229) = 213.2, which comes back as 213.
  EXPECT_EQ(y.ToPixel(2), 213);
  EXPECT_DOUBLE_EQ(y.ToValue(30), 10);
  EXPECT_DOUBLE_EQ(y.ToValue(259), 0);
}

// A zero span, a log of a value at or below zero, or a log axis whose min is 0 gives no pixel.
TEST(AxisMapping, NoFinitePixelGivesNothing) {
  EXPECT_FALSE((AxisMapping{5, 5, ScaleLinear, 20, 360}.ToPixel(5)));
  EXPECT_FALSE((AxisMapping{1, 100, ScaleLog, 20, 360}.ToPixel(0)));
  EXPECT_FALSE((AxisMapping{1, 100, ScaleLog, 20, 360}.ToPixel(-3)));
  EXPECT_FALSE((AxisMapping{0, 100, ScaleLog, 20, 360}.ToPixel(10)));
  EXPECT_FALSE((AxisMapping{0, 10, ScaleLinear, 20, 360}.ToPixel(kNaN)));
  // Far outside the box the pixel is bounded.
  EXPECT_EQ((AxisMapping{0, 10, ScaleLinear, 20, 360}.ToPixel(1e300)), 10'000'000);
}
