/*
 * Keeps one graph's data and axis state; its drawing code lives in a separate file. Plotting adds
 * a trace, gives it a cycle colour if it has none, and re-fits both axes. Fitting takes the range
 * from every trace's data, then places ticks, which may lower the minimum and which rebuild the
 * tick labels. The host is told only of fits that came from data. Pixel mapping combines the
 * limits with the cell and margins as they were last set, so it is only meaningful after a layout
 * and draw.
 */
#include "charts/Graph.h"

#include "charts/GraphHost.h"
#include "charts/Legend.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"
#include "charts/core/PixelMath.h"
#include "session/ValueText.h"

#include <cmath>
#include <numeric>

namespace charts {

// Initialize runs first and clears everything, so this legend is the only one a new graph gets;
// after a later Initialize the legend stays null until SetShowLegend builds it again.
Graph::Graph(GraphHost& host) : mHost(&host) {
  Initialize();
  mLegend = std::make_unique<Legend>(*this);
}

Graph::~Graph() = default;

void Graph::Initialize() {
  // Increased before the traces are cleared, so any walk that saved the old value sees the change.
  ++mGeneration;
  mLegend.reset();
  mTraces.clear();
  AxisLabelSize = 14;
  Grid = true;
  Box = true;
  BoxColor = 0xFFFFFF;
  BoxFrame = true;
  BoxSelected = false;
  GraphSelected = false;
  GridColor = 0xC0C0C0;
  BoxFrameColor = 0x000000;
  MinorGridColor = 0xDFDFDF;
  TextFont = QStringLiteral("Arial");
  TickLabelSize = 12;
  Title.clear();
  TitleSize = 18;
  XLabel.clear();
  YLabel.clear();
  TextColor = 0x000000;
  AutoFit();
}

// ---- plotting

Trace* Graph::AddPlotted(std::unique_ptr<Trace> trace) {
  // A black colour counts as unset, so a trace asked to be black also takes a cycle colour. The
  // colour depends on how many traces the graph already has: with 3 traces, the new one gets
  // kCycleColors[3] = 0x00CCCC, and the seventh trace starts the cycle again.
  if (trace->LineColor == 0x000000) trace->LineColor = kCycleColors[mTraces.size() % kCycleColors.size()];
  mTraces.push_back(std::move(trace));
  AutoFit();
  return mTraces.back().get();
}

namespace {
// Gives the x values 0..n-1 for a y-only plot; n = 3 gives 0, 1, 2.
std::vector<double> Indexes(size_t n) {
  std::vector<double> x(n);
  std::iota(x.begin(), x.end(), 0.0);
  return x;
}
}  // namespace

Trace* Graph::Plot(const std::vector<double>& y) { return Plot(Indexes(y.size()), y, QString()); }

Trace* Graph::Plot(const std::vector<double>& x, const std::vector<double>& y, const QString& spec) {
  if (x.size() != y.size()) return nullptr;
  return AddPlotted(std::make_unique<Trace>(*this, x, y, spec));
}

Trace* Graph::StemPlot(const std::vector<double>& y) { return StemPlot(Indexes(y.size()), y); }

Trace* Graph::StemPlot(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size()) return nullptr;
  auto trace = std::make_unique<Trace>(*this, x, y, QStringLiteral("o n"));
  trace->Stem = true;
  trace->MarkerSolid = true;
  Trace* added = AddPlotted(std::move(trace));
  // Stems grow from y = 0, so the y range takes in 0.
  if (mLimits.maxY < 0 || mLimits.minY > 0) {
    // Only the y axis is re-ticked here, because re-fitting would take the range from the data
    // again and drop the 0. For example, a fit of [-5, -1] becomes [-5, 0].
    if (mLimits.maxY < 0) mLimits.maxY = 0;
    if (mLimits.minY > 0) mLimits.minY = 0;
    AutoTickY();
  }
  return added;
}

// ---- limits, fits and ticks

std::array<double, 4> Graph::GetLimits() const { return {mLimits.minX, mLimits.maxX, mLimits.minY, mLimits.maxY}; }

void Graph::SetLimitsArray(const std::vector<double>& limits) {
  if (limits.size() != 4) return;
  SetLimits(limits[0], limits[1], limits[2], limits[3]);
}

void Graph::SetLimits(double minX, double maxX, double minY, double maxY) {
  // AutoTick may still lower both minimums to where the ticks start, so the stored limits can
  // differ from the arguments.
  mLimits = {minX, maxX, minY, maxY};
  AutoTick();
}

void Graph::SetXScaleType(int type) {
  // Any type other than ScaleLog becomes ScaleLinear; the re-fit also re-ticks that axis.
  mXScaleType = type == ScaleLog ? ScaleLog : ScaleLinear;
  AutoFitX();
}

void Graph::SetYScaleType(int type) {
  mYScaleType = type == ScaleLog ? ScaleLog : ScaleLinear;
  AutoFitY();
}

void Graph::AutoFit() {
  AutoFitX();
  AutoFitY();
}

void Graph::AutoTick() {
  AutoTickX();
  AutoTickY();
}

void Graph::AutoFitX() { FitAxis(true); }
void Graph::AutoFitY() { FitAxis(false); }
void Graph::AutoTickX() { TickAxis(true); }
void Graph::AutoTickY() { TickAxis(false); }

AxisData Graph::DataOf(bool xAxis) const {
  AxisData data;
  data.reserve(mTraces.size());
  // Holds one entry per trace, in plotting order.
  for (const auto& t : mTraces) data.emplace_back(xAxis ? t->x : t->y);
  return data;
}

void Graph::FitAxis(bool xAxis) {
  const int scale = xAxis ? XScaleType() : YScaleType();
  const std::optional<AxisRange> fitted = charts::FitAxis(DataOf(xAxis), scale);
  // With no fit from the data, the default range for the scale type is used.
  const AxisRange r = fitted.value_or(DefaultRange(scale));
  (xAxis ? mLimits.minX : mLimits.minY) = r.min;
  (xAxis ? mLimits.maxX : mLimits.maxY) = r.max;
  if (xAxis)
    AutoTickX();
  else
    AutoTickY();
  // Called only after the ticks are placed, so the host sees the final limits; a default range is
  // not reported.
  if (fitted) mHost->AutoScaleOccured(*this, xAxis ? 0 : 1);
}

void Graph::TickAxis(bool xAxis) {
  // Bound by reference because tick placement may move the lower limit; the upper limit is never
  // changed.
  double& min = xAxis ? mLimits.minX : mLimits.minY;
  const double max = xAxis ? mLimits.maxX : mLimits.maxY;
  const AxisTicks t = PlaceTicks(min, max, xAxis ? XScaleType() : YScaleType(), DataOf(xAxis));
  min = t.min;
  (xAxis ? mXTick : mYTick).clear();
  if (!t.placed) return;  // labels and minor ticks stay as they were
  if (xAxis)
    SetXTick(t.major);
  else
    SetYTick(t.major);
  // Minor ticks are replaced only when the placement produced some; otherwise the old ones remain.
  if (t.hasMinor) (xAxis ? XMinorTick : YMinorTick) = t.minor;
}

namespace {
// The label of a whole-number tick from 0 to 65535 on a linear axis is the
// program's shared text of that number (the one the session table numbers its
// rows with, made on first use): a tick at each of many thousand points (each
// segment of a session, say) makes no text of its own.
constexpr double kLargestSharedLabel = 65535;

std::vector<QString> LabelTexts(const std::vector<double>& ticks, int scale) {
  std::vector<QString> out;
  out.reserve(ticks.size());
  if (scale == ScaleLinear) {
    for (const double v : ticks) {
      // With the range check, the cast to quint16 is exact: 3 uses the shared text, while 2.5, -1
      // and 70000 each get text from TickText.
      const bool whole = v >= 0 && v <= kLargestSharedLabel && v == std::floor(v);
      out.push_back(whole ? ValueText::SharedWhole(static_cast<quint16>(v)) : QString::fromStdString(TickText(v)));
    }
    return out;
  }
  // Non-linear scales label the whole list in one call.
  for (const std::string& s : TickLabels(ticks, scale)) out.push_back(QString::fromStdString(s));
  return out;
}
}  // namespace

void Graph::SetXTick(std::vector<double> ticks) {
  mXTick = std::move(ticks);
  XTickLabel = LabelTexts(mXTick, XScaleType());
}

void Graph::SetYTick(std::vector<double> ticks) {
  mYTick = std::move(ticks);
  YTickLabel = LabelTexts(mYTick, YScaleType());
}

double Graph::XTickAt(long long index) const { return index < 0 ? 0 : mXTick.at(size_t(index)); }
double Graph::YTickAt(long long index) const { return index < 0 ? 0 : mYTick.at(size_t(index)); }

// ---- hit areas and mapping

bool Graph::Contains(int x, int y) const {
  // The sums are done in long long so that Left() + Width() cannot overflow int. For a cell with
  // Left 0 and Width 100, x values 0 to 100 hit.
  return Left() <= x && (long long)x <= (long long)Left() + Width() && Top() <= y &&
         (long long)y <= (long long)Top() + Height();
}

bool Graph::BoxContains(int x, int y) const {
  // For a cell with left 10, width 200 and margins of 40 and 10, x values 50 to 200 hit.
  const long long l = (long long)mLeft + mMarginLeft, r = (long long)mLeft + mWidth - mMarginRight;
  const long long t = (long long)mTop + mMarginTop, b = (long long)mTop + mHeight - mMarginBottom;
  return l <= x && x <= r && t <= y && y <= b;
}

AxisMapping Graph::MappingX() const {
  // The span runs from the box's first column to its last. For left 0, width 200 and margins of 40
  // and 10, the origin is 40 and the span is 149, so maxX maps to column 189.
  const long long sx = (long long)mWidth - 1 - mMarginLeft - mMarginRight;
  return {mLimits.minX, mLimits.maxX, XScaleType(), double((long long)mLeft + mMarginLeft), double(sx)};
}

AxisMapping Graph::MappingY() const {
  const long long h = (long long)mHeight - mMarginTop - mMarginBottom;
  const long long bottom = h + mTop + mMarginTop - 1;
  // The span is negative, so larger values move up the screen. For top 0, height 300 and margins
  // of 30 and 50, h is 220 and the bottom row is 249; maxY maps to row 30, the top row of the box.
  return {mLimits.minY, mLimits.maxY, YScaleType(), double(bottom), double(1 - h)};
}

std::optional<int> Graph::TryValue2PixelX(double x) const { return MappingX().ToPixel(x); }
std::optional<int> Graph::TryValue2PixelY(double y) const { return MappingY().ToPixel(y); }

int Graph::Value2PixelX(double x) const {
  const AxisMapping m = MappingX();
  return m.ToPixel(x).value_or(TruncOr0(m.origin));
}

int Graph::Value2PixelY(double y) const {
  const AxisMapping m = MappingY();
  return m.ToPixel(y).value_or(TruncOr0(m.origin));
}

double Graph::Pixel2ValueX(int px) const { return MappingX().ToValue(px); }
double Graph::Pixel2ValueY(int py) const { return MappingY().ToValue(py); }

// ---- collections

Trace& Graph::TraceAt(long long index) const { return *mTraces.at(size_t(index)); }

// Searches by pointer identity; returns -1 for a trace that is not in the list, including null.
long long Graph::IndexOfTrace(const Trace* trace) const {
  for (size_t i = 0; i < mTraces.size(); ++i)
    if (mTraces[i].get() == trace) return (long long)i;
  return -1;
}

Trace& Graph::AddTrace(std::unique_ptr<Trace> trace) {
  // Unlike Plot, the trace gets no colour from the cycle.
  mTraces.push_back(std::move(trace));
  return *mTraces.back();
}

TextLabel& Graph::TextLabelAt(long long index) const { return *mTextLabels.at(size_t(index)); }

TextLabel& Graph::AddTextLabel(const QString& text, double x, double y) {
  mTextLabels.push_back(std::make_unique<TextLabel>(*this, text, x, y));
  return *mTextLabels.back();
}

bool Graph::ShowLegend() const { return mLegend && mLegend->Visible; }

void Graph::SetShowLegend(bool show) {
  // Builds the legend again if Initialize dropped it, whether the call shows or hides it.
  if (!mLegend) mLegend = std::make_unique<Legend>(*this);
  mLegend->Visible = show;
}

double Graph::ScalingFactor() const { return EffectiveScale(mHost->HostScalingFactor()); }

}  // namespace charts
