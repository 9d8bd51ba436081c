/*
 * Checks ParseLineSpec against a table of specs and their expected line style, marker, width and
 * colour, then checks LeadingNumber on numeric prefixes. Properties a spec leaves out keep the
 * defaults seen in the empty spec: solid line, no marker, width 1, colour 0.
 */
#include "charts/core/LineSpec.h"

#include <gtest/gtest.h>

using namespace charts;

namespace {
// One spec string paired with the LineSpec it must parse to.
struct SpecCase {
  const char* spec;
  LineSpec expected;
};
}  // namespace

TEST(LineSpec, TokensInAnyOrder) {
  const SpecCase cases[] = {
      // The editor's specs, the stem spec and the empty spec.
      {"n d r 2", {LineNone, MarkerDiamond, 2, 0xFF0000}},
      {"- o r 2", {LineSolid, MarkerCircle, 2, 0xFF0000}},
      {"o n", {LineNone, MarkerCircle, 1, 0x000000}},
      {"", {LineSolid, MarkerNone, 1, 0x000000}},
      {"2 r o -", {LineSolid, MarkerCircle, 2, 0xFF0000}},
      // Every line style, short and long.
      {":", {LineDotted, MarkerNone, 1, 0}}, {"dotted", {LineDotted, MarkerNone, 1, 0}},
      {"-.", {LineDashDot, MarkerNone, 1, 0}}, {"dashdot", {LineDashDot, MarkerNone, 1, 0}},
      {"--", {LineDashed, MarkerNone, 1, 0}}, {"dashed", {LineDashed, MarkerNone, 1, 0}},
      {"none", {LineNone, MarkerNone, 1, 0}}, {"solid", {LineSolid, MarkerNone, 1, 0}},
      // Every marker.
      {".", {LineSolid, MarkerPoint, 1, 0}}, {"point", {LineSolid, MarkerPoint, 1, 0}},
      {"circle", {LineSolid, MarkerCircle, 1, 0}},
      {"x", {LineSolid, MarkerCross, 1, 0}}, {"X", {LineSolid, MarkerCross, 1, 0}},
      {"+", {LineSolid, MarkerPlus, 1, 0}}, {"plus", {LineSolid, MarkerPlus, 1, 0}},
      {"*", {LineSolid, MarkerStar, 1, 0}}, {"star", {LineSolid, MarkerStar, 1, 0}},
      {"s", {LineSolid, MarkerSquare, 1, 0}}, {"square", {LineSolid, MarkerSquare, 1, 0}},
      {"d", {LineSolid, MarkerDiamond, 1, 0}}, {"diamond", {LineSolid, MarkerDiamond, 1, 0}},
      {"t", {LineSolid, MarkerTriangle, 1, 0}}, {"Triangle", {LineSolid, MarkerTriangle, 1, 0}},
      // Every colour.
      {"b", {LineSolid, MarkerNone, 1, 0x0000FF}}, {"blue", {LineSolid, MarkerNone, 1, 0x0000FF}},
      {"g", {LineSolid, MarkerNone, 1, 0x00CC00}}, {"green", {LineSolid, MarkerNone, 1, 0x00CC00}},
      {"red", {LineSolid, MarkerNone, 1, 0xFF0000}},
      {"c", {LineSolid, MarkerNone, 1, 0x00CCCC}}, {"cyan", {LineSolid, MarkerNone, 1, 0x00CCCC}},
      {"m", {LineSolid, MarkerNone, 1, 0xFF00FF}}, {"magenta", {LineSolid, MarkerNone, 1, 0xFF00FF}},
      {"y", {LineSolid, MarkerNone, 1, 0xDDDD00}}, {"yellow", {LineSolid, MarkerNone, 1, 0xDDDD00}},
      // First match wins within each property.
      {"- :", {LineSolid, MarkerNone, 1, 0}}, {"solid dotted", {LineSolid, MarkerNone, 1, 0}},
      {"o s", {LineSolid, MarkerCircle, 1, 0}}, {"blue red", {LineSolid, MarkerNone, 1, 0x0000FF}},
      {"r b", {LineSolid, MarkerNone, 1, 0xFF0000}}, {"3 2", {LineSolid, MarkerNone, 3, 0}},
      // Widths: truncated, the first above 0 counts.
      {"2.9", {LineSolid, MarkerNone, 2, 0}}, {"1.9", {LineSolid, MarkerNone, 1, 0}},
      {"0.5", {LineSolid, MarkerNone, 0, 0}}, {"-2", {LineSolid, MarkerNone, 1, 0}},
      {"-2 4", {LineSolid, MarkerNone, 4, 0}}, {"+3", {LineSolid, MarkerNone, 3, 0}},
      {"1e400", {LineSolid, MarkerNone, 1, 0}}, {"5e6", {LineSolid, MarkerNone, 1000, 0}},
      // Spaces around a token are stripped; empty pieces, tabs and unknown tokens are skipped.
      {"  r  ", {LineSolid, MarkerNone, 1, 0xFF0000}}, {"n\tr", {LineSolid, MarkerNone, 1, 0}},
      {"r,g", {LineSolid, MarkerNone, 1, 0}}, {"RED Circle inf nan 0x10", {LineSolid, MarkerNone, 1, 0}},
      {"triangle", {LineSolid, MarkerNone, 1, 0}},
  };
  // SCOPED_TRACE adds the spec to any failure message, since all cases share these four checks.
  for (const SpecCase& c : cases) {
    SCOPED_TRACE(c.spec);
    // The expected rows show that only spaces separate tokens, so "n\tr" and "r,g" each form one
    // unknown token and everything stays at the defaults. Matching is per token: "X" and
    // "Triangle" are accepted, while "RED", "Circle" and "triangle" are not. A number is truncated
    // and clamped to at most 1000 ("5e6" gives 1000). Negatives and "1e400", which lies beyond
    // double range, are skipped, and "0.5" truncates to 0.
    const LineSpec got = ParseLineSpec(c.spec);
    EXPECT_EQ(got.lineStyle, c.expected.lineStyle);
    EXPECT_EQ(got.markerStyle, c.expected.markerStyle);
    EXPECT_EQ(got.lineWidth, c.expected.lineWidth);
    EXPECT_EQ(got.lineColor, c.expected.lineColor);
  }
}

TEST(LineSpec, LeadingNumber) {
  // Only the longest leading numeric prefix counts: "1.5e1x" reads 15, and "2e" reads 2 because
  // the exponent has no digits.
  EXPECT_DOUBLE_EQ(LeadingNumber("2abc"), 2);
  EXPECT_DOUBLE_EQ(LeadingNumber(".5"), 0.5);
  EXPECT_DOUBLE_EQ(LeadingNumber("1.5e1x"), 15);
  EXPECT_DOUBLE_EQ(LeadingNumber("2e"), 2);
  // A sign or point with no digits reads 0, the same as text with no number.
  EXPECT_DOUBLE_EQ(LeadingNumber("-"), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("."), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("abc"), 0);
}
