// Drawing of graphs, traces, legends and text labels, read back from a recording surface
// (text metrics: ascent 0.75 x size, 0.5 x size per character, line height 1.25 x size).
#include "TestHost.h"
#include "charts/Graph.h"
#include "charts/Legend.h"
#include "charts/RecordingSurface.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"
#include "charts/core/Layout.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace charts;

namespace {

struct DrawFixture : ::testing::Test {
  TestHost host;
  Graph g{host};
  RecordingSurface s{400, 300};

  void SetUp() override { Place(0, 0, 400, 300); }
  void Place(int left, int top, int width, int height) {
    g.SetLeft(left);
    g.SetTop(top);
    g.SetWidth(width);
    g.SetHeight(height);
  }
  std::vector<DrawOp> Ops(DrawOp::Kind kind, Color color) const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : s.ops)
      if (op.kind == kind && op.color == color) out.push_back(op);
    return out;
  }
  size_t IndexOf(DrawOp::Kind kind, Color color) const {
    for (size_t i = 0; i < s.ops.size(); ++i)
      if (s.ops[i].kind == kind && s.ops[i].color == color) return i;
    return s.ops.size();
  }
  // A trace of known colour whose ops can be told apart.
  Trace& Series(std::vector<double> x, std::vector<double> y, const char* spec) {
    Trace* t = g.Plot(std::move(x), std::move(y), spec);
    t->LineColor = kTraceColor;
    return *t;
  }
  static constexpr Color kTraceColor = 0x123456;
};

}  // namespace

TEST_F(DrawFixture, MarginsGridTicksAndLabels) {
  g.Draw(s);
  // Widest y label "-0.8": 4 x 6 = 24; tick label ascent 9.
  EXPECT_EQ(g.MarginTop(), 20);
  EXPECT_EQ(g.MarginRight(), 20);
  EXPECT_EQ(g.MarginBottom(), 32);
  EXPECT_EQ(g.MarginLeft(), 48);
  EXPECT_EQ(g.BoxDimensions, (std::array<int, 4>{48, 20, 332, 248}));
  const int B = 20 + 248 - 1, R = 48 + 332 - 1;
  EXPECT_EQ(Ops(DrawOp::Line, 0xC0C0C0).size(), 18u);  // 9 + 9 grid lines; none on the limits
  EXPECT_TRUE(Ops(DrawOp::Line, 0xDFDFDF).empty());     // no minor grid unless asked
  const std::vector<DrawOp> marks = Ops(DrawOp::Line, 0x000000);
  ASSERT_EQ(marks.size(), 36u);
  const int px = g.Value2PixelX(-0.8);
  EXPECT_EQ(marks[0].x, px);
  EXPECT_EQ(marks[0].y, B);
  EXPECT_EQ(marks[0].h, B - 5);
  const DrawOp& yMark = marks[18];
  EXPECT_EQ(yMark.x, 48);
  EXPECT_EQ(yMark.w, 53);
  EXPECT_EQ(marks[19].x, R);
  EXPECT_EQ(marks[19].w, R - 5);
  // Labels: 11 per axis; x centred under its tick, y right-aligned 4 pixels left of the box.
  const DrawOp* first = s.FindText("-1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, 48 - 6);
  EXPECT_EQ(first->y, B + 9 + 3);
  const DrawOp* y08 = s.FindText("0.8");
  ASSERT_NE(y08, nullptr);
  EXPECT_EQ(s.Ops(DrawOp::Text).size(), 22u);
  // Frame after the fill and the grid.
  EXPECT_LT(IndexOf(DrawOp::FillRect, 0xFFFFFF), IndexOf(DrawOp::Line, 0xC0C0C0));
  EXPECT_LT(IndexOf(DrawOp::Line, 0xC0C0C0), IndexOf(DrawOp::Rect, 0x000000));
}

TEST_F(DrawFixture, TitleAndCaptions) {
  g.Title = "Hello";
  g.XLabel = "Time";
  g.YLabel = "Beat";
  g.Draw(s);
  EXPECT_EQ(g.MarginTop(), 43);     // 10 + 13.5 + 20
  EXPECT_EQ(g.MarginBottom(), 52);  // 10 + 10.5 + 20, then 3 + 9
  EXPECT_EQ(g.MarginLeft(), 68);    // 10 + 10.5 + 20, then 4 + 24
  const DrawOp* title = s.FindText("Hello");
  ASSERT_NE(title, nullptr);
  EXPECT_DOUBLE_EQ(title->x, 200 - 22.5);  // centred on the cell
  EXPECT_DOUBLE_EQ(title->y, 43 - 10);
  EXPECT_FLOAT_EQ(title->textSize, 18);
  const DrawOp* x = s.FindText("Time");
  ASSERT_NE(x, nullptr);
  EXPECT_DOUBLE_EQ(x->x, 311 * 0.5 + 68 - 14);  // centred on the box
  EXPECT_DOUBLE_EQ(x->y, 300 - 20);
  const DrawOp* y = s.FindText("Beat");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->kind, DrawOp::RotatedText);
  EXPECT_DOUBLE_EQ(y->x, 20 + 10.5 * 0.5);
  EXPECT_DOUBLE_EQ(y->y, 247 - 204 * 0.5);
  EXPECT_NEAR(y->radians, -1.5707963268, 1e-12);
  EXPECT_FLOAT_EQ(y->textSize, 14);
}

TEST_F(DrawFixture, ScaleFactorTwo) {
  host.sf = 2;
  g.Title = "T";
  g.GraphSelected = true;
  g.Draw(s);
  EXPECT_EQ(g.MarginRight(), 40);
  EXPECT_EQ(g.MarginTop(), 40 + 20 + 27);  // base 40, 20 + ascent 27
  const std::vector<DrawOp> marks = Ops(DrawOp::Line, 0x000000);
  EXPECT_EQ(marks[0].y - marks[0].h, 5);   // x tick marks stay 5 pixels
  EXPECT_EQ(marks[18].w - marks[18].x, 10);  // y tick marks scale
  const std::vector<DrawOp> sel = Ops(DrawOp::Rect, 0x9FCFFF);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0].pen, 6);
  EXPECT_EQ(sel[0].w, 400);
  EXPECT_DOUBLE_EQ(s.FindText("T")->y, g.BoxDimensions[1] - 10);
  EXPECT_FLOAT_EQ(s.FindText("T")->textSize, 36);
}

TEST_F(DrawFixture, SelectionFramesReplaceTheFrame) {
  g.BoxSelected = true;
  g.GraphSelected = true;
  g.Draw(s);
  EXPECT_EQ(Ops(DrawOp::Rect, 0x9FCFFF).size(), 2u);
  EXPECT_TRUE(Ops(DrawOp::Rect, 0x000000).empty());
}

TEST_F(DrawFixture, GridSwitches) {
  g.MinorGrid = true;
  g.SetXScaleType(1);
  g.Draw(s);
  const std::vector<DrawOp> minor = Ops(DrawOp::Line, 0xDFDFDF);
  EXPECT_EQ(minor.size(), 40u);  // horizontal only: the x axis is logarithmic
  EXPECT_TRUE(std::all_of(minor.begin(), minor.end(), [](const DrawOp& op) { return op.y == op.h; }));
  RecordingSurface off(400, 300);
  g.Grid = false;
  g.Draw(off);
  for (const DrawOp& op : off.ops) EXPECT_TRUE(op.color != 0xC0C0C0 && op.color != 0xDFDFDF);
  EXPECT_EQ(off.Ops(DrawOp::Text).size(), s.Ops(DrawOp::Text).size());
}

TEST_F(DrawFixture, SingleTickLabelReservesNoSpace) {
  g.SetXTick({-1});
  g.Draw(s);
  EXPECT_EQ(g.MarginBottom(), 20);
  const DrawOp* label = s.FindText("-1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->x, 48 - 6);  // under the left edge; no mark, no grid line at the limit
  EXPECT_EQ(Ops(DrawOp::Line, 0xC0C0C0).size(), 9u);
}

TEST_F(DrawFixture, EveryLineStyle) {
  const std::pair<const char*, size_t> styles[] = {{"-", 1}, {":", 0}, {"-.", 0}, {"--", 0}, {"n", 0}};
  for (const auto& [spec, exactly] : styles) {
    SCOPED_TRACE(spec);
    g.Initialize();
    Series({0, 10}, {0, 10}, spec);
    g.SetLimits(0, 10, 0, 10);
    s.ops.clear();
    g.Draw(s);
    const size_t lines = Ops(DrawOp::Line, kTraceColor).size();
    if (std::string(spec) == "n")
      EXPECT_EQ(lines, 0u);
    else if (exactly)
      EXPECT_EQ(lines, exactly);
    else
      EXPECT_GT(lines, 10u);  // a dash pattern along the diagonal
  }
}

TEST_F(DrawFixture, EveryMarker) {
  struct MarkerCase {
    const char* spec;
    DrawOp::Kind kind;
    size_t perPoint;
  };
  const MarkerCase cases[] = {{". n", DrawOp::FillOval, 1}, {"o n", DrawOp::Oval, 1}, {"x n", DrawOp::Line, 2},
                              {"+ n", DrawOp::Line, 2},     {"* n", DrawOp::Line, 4}, {"s n", DrawOp::Polygon, 1},
                              {"d n", DrawOp::Polygon, 1},  {"t n", DrawOp::Polygon, 1}};
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.spec);
    g.Initialize();
    Series({1, 5, 9}, {1, 5, 9}, c.spec);
    g.SetLimits(0, 10, 0, 10);
    s.ops.clear();
    g.Draw(s);
    EXPECT_EQ(Ops(c.kind, kTraceColor).size(), 3 * c.perPoint);
  }
  g.Initialize();
  Series({1, 5}, {1, 5}, "s n").MarkerSolid = true;
  s.ops.clear();
  g.Draw(s);
  EXPECT_EQ(Ops(DrawOp::FillPolygon, kTraceColor).size(), 2u);
}

TEST_F(DrawFixture, PointsOutsideTheLimits) {
  Series({0, 5, 20}, {5, 5, 5}, "- o");
  Series({5, 5}, {-5, 15}, "-").LineColor = 0x654321;  // vertical through the box
  g.SetLimits(0, 10, 0, 10);
  g.Draw(s);
  EXPECT_EQ(Ops(DrawOp::Oval, kTraceColor).size(), 2u);  // no marker at x = 20
  const std::vector<DrawOp> lines = Ops(DrawOp::Line, kTraceColor);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].x, g.Value2PixelX(10));  // from the right edge back to x = 5
  EXPECT_EQ(lines[1].w, g.Value2PixelX(5));
  const std::vector<DrawOp> vertical = Ops(DrawOp::Line, 0x654321);
  ASSERT_EQ(vertical.size(), 1u);
  EXPECT_EQ(vertical[0].x, g.Value2PixelX(5));
  EXPECT_EQ(vertical[0].y, g.Value2PixelY(10));
  EXPECT_EQ(vertical[0].h, g.Value2PixelY(0));
}

TEST_F(DrawFixture, StemsAreCutAtTheLimits) {
  Trace* t = g.StemPlot({1, 2, 3}, {5, 20, 40});
  t->LineColor = kTraceColor;
  g.SetLimits(0, 4, 10, 30);
  g.Draw(s);
  const std::vector<DrawOp> stems = Ops(DrawOp::Line, kTraceColor);
  ASSERT_EQ(stems.size(), 2u);
  EXPECT_EQ(stems[0].y, g.Value2PixelY(10));
  EXPECT_EQ(stems[0].h, g.Value2PixelY(20));
  EXPECT_EQ(stems[1].y, g.Value2PixelY(10));
  EXPECT_EQ(stems[1].h, g.Value2PixelY(30));
  EXPECT_EQ(Ops(DrawOp::FillOval, kTraceColor).size(), 1u);  // only y = 20 lies inside
}

TEST_F(DrawFixture, SelectedTraceAndRepeatedPixels) {
  Trace& t = Series({1, 1.0001, 1.0002, 9}, {1, 1, 1, 9}, "- o 2");
  t.Selected = true;
  g.SetLimits(0, 10, 0, 10);
  g.Draw(s);
  EXPECT_TRUE(Ops(DrawOp::Line, kTraceColor).empty());
  const std::vector<DrawOp> lines = Ops(DrawOp::Line, Trace::kSelectionColor);
  ASSERT_EQ(lines.size(), 1u);  // three points on one pixel give one marker and no segment
  EXPECT_EQ(lines[0].pen, 4);
  EXPECT_EQ(Ops(DrawOp::Oval, Trace::kSelectionColor).size(), 2u);
}

TEST_F(DrawFixture, Legend) {
  Series({1}, {1}, "- o").DisplayName = "alpha";
  Series({2}, {2}, "--").DisplayName = "be";
  Trace& hidden = Series({3}, {3}, "");
  hidden.DisplayName = "gamma-long";
  hidden.Visible = false;
  g.SetShowLegend(true);
  g.Draw(s);
  // Names at size 11 (5.5 per character): the hidden name still sets the column, 55 wide.
  const std::array<int, 4>& b = g.BoxDimensions;
  const LegendGeometry geo = LayoutLegend(0, {b[0], b[1], b[2], b[3]}, 1, 55, 13, 2);
  const std::vector<DrawOp> fills = Ops(DrawOp::FillRect, 0xFFFFFF);
  ASSERT_EQ(fills.size(), 2u);  // the plot box, then the legend
  EXPECT_EQ(fills[1].x, geo.x);
  EXPECT_EQ(fills[1].y, geo.y);
  EXPECT_EQ(fills[1].w, geo.width);
  EXPECT_EQ(fills[1].h, 2 * 13 + 10);
  const DrawOp* alpha = s.FindText("alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_DOUBLE_EQ(alpha->x, geo.nameRight - 27.5);
  EXPECT_DOUBLE_EQ(alpha->y, geo.y + 13);
  EXPECT_DOUBLE_EQ(s.FindText("be")->y, geo.y + 26);
  EXPECT_EQ(s.FindText("gamma-long"), nullptr);
  // Samples: marker then line across the sample, in the trace's colour.
  const std::vector<DrawOp> samples = Ops(DrawOp::Oval, kTraceColor);
  ASSERT_EQ(samples.size(), 2u);  // the data point and the legend row
  EXPECT_EQ(samples[1].x, geo.markerX - 3);
}

TEST_F(DrawFixture, LegendEndsWithEllipsisWhenRowsDoNotFit) {
  Place(0, 0, 200, 100);
  for (int i = 0; i < 6; ++i) Series({double(i)}, {1}, "-").DisplayName = QString("n%1").arg(i);
  g.SetShowLegend(true);
  g.GetLegend()->SetLocation(3);
  g.Draw(s);
  EXPECT_NE(s.FindText("n0"), nullptr);
  EXPECT_NE(s.FindText("..."), nullptr);
  EXPECT_EQ(s.FindText("n5"), nullptr);
}

TEST_F(DrawFixture, TextLabels) {
  g.SetLimits(0, 10, 0, 10);
  g.TextFont = "Courier";
  TextLabel& centred = g.AddTextLabel("ab", 5, 5);
  centred.HorizontalAlignment = 1;
  centred.VerticalAlignment = 2;
  centred.TextFont = "Ignored";
  TextLabel& ends = g.AddTextLabel("cd", 5, 5);
  ends.HorizontalAlignment = 2;
  ends.VerticalAlignment = 1;
  g.AddTextLabel("gone", 5, 5).Visible = false;
  g.AddTextLabel("outside", 20, 5);
  g.Draw(s);
  const int px = g.Value2PixelX(5), py = g.Value2PixelY(5);
  const DrawOp* ab = s.FindText("ab");
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(ab->x, px - 6);
  EXPECT_EQ(ab->y, py + 15);
  EXPECT_EQ(ab->font, "Courier");
  const DrawOp* cd = s.FindText("cd");
  EXPECT_EQ(cd->x, px - 12);
  EXPECT_EQ(cd->y, py + 7);
  EXPECT_EQ(s.FindText("gone"), nullptr);
  EXPECT_EQ(s.FindText("outside")->x, g.Value2PixelX(20));  // beyond the box
  host.sf = 2;
  RecordingSurface big(800, 600);
  g.Draw(big);
  EXPECT_FLOAT_EQ(big.FindText("ab")->textSize, 24);
}

TEST_F(DrawFixture, DegenerateCellsAndLimitsDrawSafely) {
  Series({1, 2}, {1, 2}, "- o");
  g.Title = "small";
  Place(0, 0, 30, 30);
  g.Draw(s);
  EXPECT_NE(s.FindText("small"), nullptr);
  EXPECT_TRUE(s.Ops(DrawOp::FillRect).empty());
  Place(0, 0, 400, 300);
  g.SetLimits(5, 5, 5, 5);
  s.ops.clear();
  g.Draw(s);
  EXPECT_TRUE(Ops(DrawOp::Oval, kTraceColor).empty());
  EXPECT_TRUE(Ops(DrawOp::Line, kTraceColor).empty());
  g.SetXScaleType(1);
  g.SetLimits(-5, 0, 0, 1);
  s.ops.clear();
  g.Draw(s);  // no positive x: no ticks, nothing of the trace
  EXPECT_TRUE(Ops(DrawOp::Line, kTraceColor).empty());
}

// One tick per segment of a long session: the x labels that are drawn never overlap,
// every tick keeps its mark, and the labels left out are mostly not even measured.
TEST_F(DrawFixture, DenseTickLabelsAreThinnedWithoutMeasuringEach) {
  struct Counting : RecordingSurface {
    using RecordingSurface::RecordingSurface;
    double StringWidth(const QString& text) override {
      ++measured;
      return RecordingSurface::StringWidth(text);
    }
    int measured = 0;
  } counting{400, 300};
  std::vector<double> ticks;
  for (int i = 0; i < 2000; ++i) ticks.push_back(i);
  g.SetLimits(0, 1999, 0, 1);
  g.SetXTick(ticks);
  g.SetYTick({});
  g.Draw(counting);
  const std::vector<DrawOp> labels = counting.Ops(DrawOp::Text);
  ASSERT_GE(labels.size(), 5u);
  EXPECT_EQ(labels.front().text, "0");
  for (size_t k = 1; k < labels.size(); ++k) EXPECT_GE(labels[k].x, labels[k - 1].x + labels[k - 1].w) << k;
  EXPECT_LT(counting.measured, 200);
}
