/*
 * Tests Graph and Trace against a TestHost, which supplies the scaling factor and records every
 * axis fit a graph reports. Most cases build a fresh Graph and then drive it through Plot,
 * StemPlot, the limit and scale setters, or the box geometry setters. They then check the stored
 * limits, ticks, tick labels, colours, pixel mapping and hit tests. Several cases confirm that a
 * refused or plain store leaves the fitted state as it was, while scale changes and Initialize
 * re-fit the axes.
 */
#include "TestHost.h"
#include "charts/Graph.h"
#include "charts/Legend.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"
#include "session/ValueText.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace charts;

TEST(Graph, NewGraphDefaults) {
  TestHost host;
  Graph g(host);
  EXPECT_EQ(g.TraceCount(), 0);
  EXPECT_EQ(g.TextLabelCount(), 0);
  ASSERT_NE(g.GetLegend(), nullptr);
  EXPECT_FALSE(g.ShowLegend());
  EXPECT_EQ(g.XScaleType(), 0);
  // With no traces the limits are -1 to 1 on both axes, which gives 11 major ticks (spacing 0.2)
  // and 40 minor ticks on x.
  EXPECT_EQ(g.GetLimits(), (std::array<double, 4>{-1, 1, -1, 1}));
  EXPECT_EQ(g.XTick().size(), 11u);
  EXPECT_EQ(g.XMinorTick.size(), 40u);
  EXPECT_EQ(g.YTickLabel.front(), "-1");
  EXPECT_TRUE(g.Grid && g.Box && g.BoxFrame && !g.MinorGrid);
  EXPECT_EQ(g.TextFont, "Arial");
  EXPECT_EQ(g.TitleSize, 18);
  EXPECT_TRUE(host.fits.empty());  // fitting no data reports nothing
}

TEST(Graph, TickLabelsReadAsTheirValues) {
  // Whole numbers up to 65535 on a linear axis share their texts; every label
  // reads as the label text of its value all the same.
  TestHost host;
  Graph g(host);
  // The values cover negative zero, both sides of 65535, a negative, a large value and a fraction,
  // so that shared and freshly formatted labels are both compared with TickText.
  const std::vector<double> ticks = {0, -0.0, 1, 2.5, 12, 65534, 65535, 65536, -1, 1e7, 0.1};
  g.SetXTick(ticks);
  ASSERT_EQ(g.XTickLabel.size(), ticks.size());
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(g.XTickLabel[i].toStdString(), TickText(ticks[i])) << ticks[i];
  EXPECT_EQ(g.XTickLabel[1], "0");
  EXPECT_EQ(g.XTickLabel[5], "65534");
  // Not copies: the very texts the session table numbers its rows with.
  EXPECT_EQ(g.XTickLabel[4].constData(), ValueText::SharedWhole(12).constData());
  EXPECT_EQ(g.XTickLabel[6].constData(), ValueText::SharedWhole(65535).constData());
}

TEST(Graph, PlotRefusesUnequalLengths) {
  TestHost host;
  Graph g(host);
  // This first trace fixes the limits and ticks that the two refused calls below must leave
  // unchanged.
  g.Plot(std::vector<double>{1, 2});
  const auto limits = g.GetLimits();
  const auto ticks = g.XTick();
  EXPECT_EQ(g.Plot({1, 2, 3}, {1, 2, 3, 4}, ""), nullptr);
  EXPECT_EQ(g.StemPlot({1, 2, 3}, {1, 2, 3, 4}), nullptr);
  EXPECT_EQ(g.TraceCount(), 1);
  EXPECT_EQ(g.GetLimits(), limits);
  EXPECT_EQ(g.XTick(), ticks);
}

TEST(Graph, ColourCycleAndSpecColours) {
  TestHost host;
  Graph g(host);
  const Color expected[] = {0x0000FF, 0x00CC00, 0xFF0000, 0x00CCCC, 0xFF00FF, 0xDDDD00, 0x0000FF};
  // The colour comes from the number of traces already plotted, so the seventh plot wraps back to
  // the first colour.
  for (Color c : expected) EXPECT_EQ(g.Plot(std::vector<double>{1, 2})->LineColor, c);
  Graph h(host);
  EXPECT_EQ(h.Plot({0, 1}, {1, 2}, "r")->LineColor, 0xFF0000u);
  EXPECT_EQ(h.Plot({0, 1}, {1, 2}, "")->LineColor, 0x00CC00u);
  EXPECT_EQ(h.Plot({0, 1}, {1, 2}, "b")->LineColor, 0x0000FFu);
  // The "r" and "b" specs override the colour but still advance the cycle, so the fourth plot
  // takes cycle entry 3.
  EXPECT_EQ(h.Plot({0, 1}, {1, 2}, "")->LineColor, 0x00CCCCu);  // index 3, whatever came before
}

TEST(Graph, PlotFitsAndReports) {
  TestHost host;
  Graph g(host);
  Trace* t = g.Plot({3, 20, 47}, {0, 4, 9}, "- o");
  ASSERT_NE(t, nullptr);
  // The x data runs from 3 to 47 and fits to 0 to 50, while the y data 0 to 9 fits exactly.
  EXPECT_EQ(g.GetLimits(), (std::array<double, 4>{0, 50, 0, 9}));
  // One fit is reported per axis, x (0) before y (1).
  EXPECT_EQ(host.fits, (std::vector<std::pair<Graph*, int>>{{&g, 0}, {&g, 1}}));
  // The trace holds its own copies.
  std::vector<double> x{1, 2}, y{3, 4};
  Trace* copy = g.Plot(x, y, "");
  x[0] = 99;
  EXPECT_EQ(copy->x[0], 1);
}

TEST(Graph, EmptyTraceTakesTheDefaults) {
  TestHost host;
  Graph g(host);
  // An empty trace is accepted but contributes no extent, so the limits stay at their defaults.
  ASSERT_NE(g.Plot({}, {}, ""), nullptr);
  EXPECT_EQ(g.GetLimits(), (std::array<double, 4>{-1, 1, -1, 1}));
  g.Plot({2, 4}, {5, 7}, "");  // the first trace with points seeds the fit
  EXPECT_EQ(g.GetLimits(), (std::array<double, 4>{2, 4, 5, 7}));
}

TEST(Graph, StemPlotTakesInZero) {
  TestHost host;
  Graph g(host);
  Trace* t = g.StemPlot(std::vector<double>{2, 3, 5});
  EXPECT_TRUE(t->Stem && t->MarkerSolid);
  EXPECT_EQ(t->LineStyle, LineNone);
  EXPECT_EQ(t->MarkerStyle, MarkerCircle);
  // Zero is added to the fitted y range, so positive stems start at 0, negative stems end at 0,
  // and a range already spanning 0 is kept as it is.
  EXPECT_EQ(g.MinY(), 0);
  EXPECT_EQ(g.YTick().front(), 0);
  Graph neg(host);
  neg.StemPlot(std::vector<double>{-5, -2});
  EXPECT_EQ(neg.MaxY(), 0);
  Graph both(host);
  both.StemPlot(std::vector<double>{-1, 4});
  EXPECT_EQ(both.MinY(), -1);
  EXPECT_EQ(both.MaxY(), 4);
}

TEST(Graph, LimitsAndScaleTypes) {
  TestHost host;
  Graph g(host);
  // An array with fewer than four values is ignored.
  g.SetLimitsArray({1, 2, 3});
  EXPECT_EQ(g.GetLimits(), (std::array<double, 4>{-1, 1, -1, 1}));
  g.SetLimitsArray({0, 10, 0, 100});
  EXPECT_EQ(g.GetLimits(), (std::array<double, 4>{0, 10, 0, 100}));
  EXPECT_EQ(g.YTick().back(), 100);
  // Reversed limits are stored as given; the x axis loses its ticks but keeps its labels.
  const auto labels = g.XTickLabel;
  // With min x greater than max x, tick generation yields nothing.
  g.SetLimits(5, 1, 0, 1);
  EXPECT_EQ(g.MinX(), 5);
  EXPECT_TRUE(g.XTick().empty());
  EXPECT_EQ(g.XTickLabel, labels);
  // The plain setters only store.
  g.SetMaxY(7);
  EXPECT_EQ(g.YTick().back(), 1);
  // Each invalid type (2 or -1) falls back to 0 after the axis was set to log, and the axis is
  // fitted again to the defaults.
  for (int bad : {2, -1}) {
    g.SetXScaleType(1);
    g.SetXScaleType(bad);
    EXPECT_EQ(g.XScaleType(), 0);
    EXPECT_EQ(g.MinX(), -1);  // re-fitted
  }
  g.SetYScaleType(1);
  // On a log axis the default y range becomes 1 to 10, with 10 ticks.
  EXPECT_EQ(g.MinY(), 1);
  EXPECT_EQ(g.MaxY(), 10);
  EXPECT_EQ(g.YTick().size(), 10u);
}

TEST(Graph, TickAccessorsAndLabels) {
  TestHost host;
  Graph g(host);
  // An index of -1 gives 0 and index 10 gives the last of the 11 ticks (1), but 11 throws.
  EXPECT_EQ(g.XTickAt(-1), 0);
  EXPECT_EQ(g.XTickAt(10), 1);
  EXPECT_THROW(g.XTickAt(11), std::out_of_range);
  g.SetXScaleType(1);
  std::vector<double> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back(i);
  g.SetXTick(twelve);
  EXPECT_EQ(g.XTickLabel[0], "1");
  // On the log x axis only some ticks are labelled, here 1 and 10, and the others get empty text,
  // while the linear y axis labels every tick.
  EXPECT_EQ(g.XTickLabel[1], "");
  EXPECT_EQ(g.XTickLabel[9], "10");
  g.SetYTick(twelve);
  EXPECT_EQ(g.YTickLabel[1], "2");
}

TEST(Graph, MappingBothWays) {
  TestHost host;
  Graph g(host);
  g.SetLeft(0);
  g.SetWidth(401);
  g.SetMarginLeft(20);
  g.SetMarginRight(20);
  g.SetTop(0);
  g.SetHeight(300);
  g.SetMarginTop(30);
  g.SetMarginBottom(40);
  g.SetLimits(0, 10, 0, 10);
  // The box spans 401 - 20 - 20 - 1 = 360 columns starting at 20, so the value 5 of 0 to 10 maps
  // to 20 + 180 = 200.
  EXPECT_EQ(g.Value2PixelX(0), 20);
  EXPECT_EQ(g.Value2PixelX(5), 200);
  EXPECT_EQ(g.Value2PixelX(10), 380);
  EXPECT_DOUBLE_EQ(g.Pixel2ValueX(200), 5);
  // The box rows run from 300 - 40 - 1 = 259 (the value 0) up to the top margin 30 (the value 10),
  // so the value 2 maps to 259 - 0.2 * 229 = 213.2, which becomes 213.
  EXPECT_EQ(g.Value2PixelY(0), 259);
  EXPECT_EQ(g.Value2PixelY(10), 30);
  EXPECT_EQ(g.Value2PixelY(2), 213);
  EXPECT_DOUBLE_EQ(g.Pixel2ValueY(30), 10);
  EXPECT_DOUBLE_EQ(g.Pixel2ValueY(259), 0);
  g.SetXScaleType(1);
  g.SetLimits(1, 100, 0, 10);
  // On a log axis from 1 to 100, the value 10 lies halfway, at column 200.
  EXPECT_EQ(g.Value2PixelX(10), 200);
  EXPECT_NEAR(g.Pixel2ValueX(200), 10, 1e-12);
  // Without a finite result the plain forms give the box's first column or bottom row.
  EXPECT_FALSE(g.TryValue2PixelX(0));
  EXPECT_EQ(g.Value2PixelX(-5), 20);
  // Equal y limits leave no span, so the mapping falls back to the bottom row.
  g.SetLimits(1, 100, 3, 3);
  EXPECT_EQ(g.Value2PixelY(3), 259);
}

TEST(Graph, HitAreas) {
  TestHost host;
  Graph g(host);
  g.SetLeft(10);
  g.SetTop(20);
  g.SetWidth(100);
  g.SetHeight(50);
  g.SetMarginLeft(5);
  g.SetMarginRight(6);
  g.SetMarginTop(7);
  g.SetMarginBottom(8);
  // The outer area includes left + width (110) and top + height (70), and excludes one pixel
  // beyond either.
  EXPECT_TRUE(g.Contains(110, 70));
  EXPECT_FALSE(g.Contains(111, 70));
  EXPECT_FALSE(g.Contains(110, 71));
  EXPECT_FALSE(g.Contains(9, 20));
  // The box runs from left + 5 = 15 to left + width - 6 = 104 and starts at top + 7 = 27.
  EXPECT_TRUE(g.BoxContains(15, 27));
  EXPECT_TRUE(g.BoxContains(104, 62));
  EXPECT_FALSE(g.BoxContains(105, 62));
  EXPECT_FALSE(g.BoxContains(14, 27));
}

TEST(Graph, InitializeKeepsLabelsAndScalesDropsTracesAndLegend) {
  TestHost host;
  Graph g(host);
  g.Plot(std::vector<double>{1, 2});
  g.AddTextLabel("here", 1, 1);
  g.SetYScaleType(1);
  g.Title = "T";
  g.MinorGrid = true;
  g.Initialize();
  EXPECT_EQ(g.TraceCount(), 0);
  EXPECT_EQ(g.GetLegend(), nullptr);
  EXPECT_FALSE(g.ShowLegend());
  EXPECT_EQ(g.TextLabelCount(), 1);
  EXPECT_EQ(g.YScaleType(), 1);
  EXPECT_TRUE(g.MinorGrid);
  EXPECT_TRUE(g.Title.isEmpty());
  // The log y scale kept through Initialize fits y to 1 to 10, while x returns to -1 to 1.
  EXPECT_EQ(g.GetLimits(), (std::array<double, 4>{-1, 1, 1, 10}));
  // Showing the legend after Initialize creates a new legend that is visible.
  g.SetShowLegend(true);
  ASSERT_NE(g.GetLegend(), nullptr);
  EXPECT_TRUE(g.GetLegend()->Visible);
}

TEST(Graph, Collections) {
  TestHost host;
  Graph g(host), other(host);
  Trace* a = g.Plot(std::vector<double>{1});
  Trace* b = g.Plot(std::vector<double>{2});
  Trace* foreign = other.Plot(std::vector<double>{3});
  EXPECT_EQ(g.IndexOfTrace(a), 0);
  EXPECT_EQ(g.IndexOfTrace(b), 1);
  // A trace belonging to another graph is not found and gives -1.
  EXPECT_EQ(g.IndexOfTrace(foreign), -1);
  EXPECT_EQ(&g.TraceAt(1), b);
  EXPECT_THROW(g.TraceAt(2), std::out_of_range);
  EXPECT_THROW(g.TraceAt(-1), std::out_of_range);
  TextLabel& l = g.AddTextLabel("x", 2, 3);
  EXPECT_EQ(&g.TextLabelAt(0), &l);
  EXPECT_EQ(l.TextSize, 12);
  EXPECT_EQ(l.x, 2);
  Legend legend(g, 9);
  EXPECT_EQ(legend.Location(), 0);
  legend.SetLocation(7);
  EXPECT_EQ(legend.Location(), 7);
  // Location 8 is out of range and resets to 0, while 7 is kept.
  legend.SetLocation(8);
  EXPECT_EQ(legend.Location(), 0);
  EXPECT_EQ(legend.TextSize, 11);
  EXPECT_FALSE(legend.Visible);
}

TEST(Graph, ScalingFactorBelowOneCountsAsOne) {
  TestHost host;
  // A host factor of 0 is raised to 1, and factors of 1 or more pass through.
  host.sf = 0;
  Graph g(host);
  EXPECT_EQ(g.ScalingFactor(), 1);
  host.sf = 2;
  EXPECT_EQ(g.ScalingFactor(), 2);
}

TEST(Trace, ContainsMarkersLinesStems) {
  TestHost host;
  Graph g(host);
  g.SetWidth(401);
  g.SetHeight(301);
  Trace* t = g.Plot({0, 100, 100, 200}, {100, 100, 100, 100}, "- o");
  Trace* stem = g.StemPlot({300}, {100});
  g.SetLimits(0, 400, 0, 300);  // one data unit per pixel; y grows upward
  long long index = 99;
  // Points 1 and 2 share one pixel, and the hit reports the lower index.
  EXPECT_TRUE(t->Contains(101, 201, index));
  EXPECT_EQ(index, 1);  // the first of the two points on one pixel
  // A point near the segment between two markers hits the line and reports -1, meaning no single
  // point: two pixels off the line hits, four misses.
  EXPECT_TRUE(t->Contains(50, 202, index));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(t->Contains(50, 204, index));
  // The stem runs from the point down to y = 0, so a pixel halfway along it hits.
  EXPECT_TRUE(stem->Contains(300, 250, index));
  EXPECT_EQ(index, -1);
  Trace empty(g);
  index = 5;
  // A trace with no points never hits and leaves the index as it was passed in.
  EXPECT_FALSE(empty.Contains(0, 0, index));
  EXPECT_EQ(index, 5);
}
