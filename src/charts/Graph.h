#pragma once

#include "charts/core/AxisMath.h"
#include "charts/core/ChartTypes.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace charts {

class ChartSurface;
class GraphHost;
class Legend;
class TextLabel;
class Trace;

// One plot area of a figure: its cell, plot box and margins in the figure's drawing pixels,
// the axis limits, scale types and ticks, styling, title and captions, traces, legend and
// text labels. Setting a limit, scale type or style never redraws; the figure does.
class Graph {
 public:
  explicit Graph(GraphHost& host);
  ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Drops the traces and legend and restores the styling; keeps the cell, margins, scale
  // types, minor-grid switch and text labels; re-fits both axes.
  void Initialize();

  // Plotting. Each adds one trace and re-fits both axes; null when x and y differ in length.
  Trace* Plot(const std::vector<double>& y);
  Trace* Plot(const std::vector<double>& x, const std::vector<double>& y, const QString& spec);
  Trace* StemPlot(const std::vector<double>& y);
  Trace* StemPlot(const std::vector<double>& x, const std::vector<double>& y);

  // Limits. The four setters only store; SetLimits and SetLimitsArray also re-tick.
  double MinX() const { return mLimits.minX; }
  double MaxX() const { return mLimits.maxX; }
  double MinY() const { return mLimits.minY; }
  double MaxY() const { return mLimits.maxY; }
  void SetMinX(double v) { mLimits.minX = v; }
  void SetMaxX(double v) { mLimits.maxX = v; }
  void SetMinY(double v) { mLimits.minY = v; }
  void SetMaxY(double v) { mLimits.maxY = v; }
  const Limits& AxisLimits() const { return mLimits; }
  std::array<double, 4> GetLimits() const;
  // Takes minX, maxX, minY, maxY; an array of any other length is ignored.
  void SetLimitsArray(const std::vector<double>& limits);
  void SetLimits(double minX, double maxX, double minY, double maxY);

  int XScaleType() const { return mXScaleType; }
  int YScaleType() const { return mYScaleType; }
  // 0 linear, 1 logarithmic, anything else linear; re-fits the axis.
  void SetXScaleType(int type);
  void SetYScaleType(int type);

  void AutoFit();
  void AutoTick();
  void AutoFitX();
  void AutoFitY();
  void AutoTickX();
  void AutoTickY();

  // Major ticks; setting them rebuilds the labels.
  const std::vector<double>& XTick() const { return mXTick; }
  const std::vector<double>& YTick() const { return mYTick; }
  void SetXTick(std::vector<double> ticks);
  void SetYTick(std::vector<double> ticks);
  // 0 for a negative index; std::out_of_range past the last tick.
  double XTickAt(long long index) const;
  double YTickAt(long long index) const;

  // The cell, set by the figure's layout before each draw.
  int Left() const { return mLeft; }
  int Top() const { return mTop; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  void SetLeft(int v) { mLeft = v; }
  void SetTop(int v) { mTop = v; }
  void SetWidth(int v) { mWidth = v; }
  void SetHeight(int v) { mHeight = v; }
  // Margins around the plot box; every draw recomputes them.
  int MarginLeft() const { return mMarginLeft; }
  int MarginTop() const { return mMarginTop; }
  int MarginRight() const { return mMarginRight; }
  int MarginBottom() const { return mMarginBottom; }
  void SetMarginLeft(int v) { mMarginLeft = v; }
  void SetMarginTop(int v) { mMarginTop = v; }
  void SetMarginRight(int v) { mMarginRight = v; }
  void SetMarginBottom(int v) { mMarginBottom = v; }

  // Hit areas, bounds included (the cell's right and bottom bounds lie one pixel beyond it).
  bool Contains(int x, int y) const;
  bool BoxContains(int x, int y) const;

  // Mapping between data values and pixels with the margins of the last draw. The Try forms
  // give nothing where the result is not finite (equal limits, 0 or below on a log axis);
  // the plain forms then give the plot box's first column or bottom row.
  std::optional<int> TryValue2PixelX(double x) const;
  std::optional<int> TryValue2PixelY(double y) const;
  int Value2PixelX(double x) const;
  int Value2PixelY(double y) const;
  double Pixel2ValueX(int px) const;
  double Pixel2ValueY(int py) const;
  // The two mappings as they stand (for loops over many points).
  AxisMapping MappingX() const;
  AxisMapping MappingY() const;

  // Traces in plotting (and drawing) order.
  const std::vector<std::unique_ptr<Trace>>& Traces() const { return mTraces; }
  Trace& TraceAt(long long index) const;  // std::out_of_range outside the list
  long long TraceCount() const { return (long long)mTraces.size(); }
  long long IndexOfTrace(const Trace* trace) const;
  // Adds a trace made by the caller and returns it (no fit).
  Trace& AddTrace(std::unique_ptr<Trace> trace);

  // Text labels; the caller may edit the list.
  std::vector<std::unique_ptr<TextLabel>>& TextLabels() { return mTextLabels; }
  TextLabel& TextLabelAt(long long index) const;
  long long TextLabelCount() const { return (long long)mTextLabels.size(); }
  TextLabel& AddTextLabel(const QString& text, double x, double y);

  // The legend; null after Initialize until ShowLegend is set.
  Legend* GetLegend() const { return mLegend.get(); }
  bool ShowLegend() const;
  void SetShowLegend(bool show);

  // The figure's scaling factor, with 0 or below (before the first paint) counting as 1.
  double ScalingFactor() const;
  GraphHost& Host() const { return *mHost; }

  // Draws the graph inside its cell (margins, box, grid, ticks, labels, captions, traces,
  // legend, text labels).
  void Draw(ChartSurface& g);

  // Bumped by every Initialize, so a walk over the traces can tell that they were replaced.
  unsigned Generation() const { return mGeneration; }

  // Styling.
  std::vector<QString> XTickLabel, YTickLabel;
  std::vector<double> XMinorTick, YMinorTick;
  bool Grid = true;
  Color GridColor = 0xC0C0C0;
  bool MinorGrid = false;
  Color MinorGridColor = 0xDFDFDF;
  bool Box = true;
  Color BoxColor = 0xFFFFFF;
  bool BoxFrame = true;
  Color BoxFrameColor = 0x000000;
  int TickLabelSize = 12;
  int TitleSize = 18;
  int AxisLabelSize = 14;
  QString TextFont = QStringLiteral("Arial");
  Color TextColor = 0x000000;
  QString Title, XLabel, YLabel;
  bool BoxSelected = false;
  bool GraphSelected = false;
  std::array<int, 4> BoxDimensions{0, 0, 0, 0};  // plot box as last drawn: left, top, width, height

  // The six colours given in turn to traces plotted without a colour.
  static constexpr std::array<Color, 6> kCycleColors{0x0000FF, 0x00CC00, 0xFF0000, 0x00CCCC, 0xFF00FF, 0xDDDD00};

 private:
  AxisData DataOf(bool xAxis) const;
  Trace* AddPlotted(std::unique_ptr<Trace> trace);
  void FitAxis(bool xAxis);
  void TickAxis(bool xAxis);
  void DrawGridAndTicks(ChartSurface& g, const PixelRect& box);
  void DrawCaptions(ChartSurface& g, const PixelRect& box, int e);

  GraphHost* mHost;
  Limits mLimits;
  int mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
  int mMarginLeft = 0, mMarginTop = 0, mMarginRight = 0, mMarginBottom = 0;
  std::vector<double> mXTick, mYTick;
  int mXScaleType = ScaleLinear, mYScaleType = ScaleLinear;
  std::vector<std::unique_ptr<Trace>> mTraces;
  std::unique_ptr<Legend> mLegend;
  std::vector<std::unique_ptr<TextLabel>> mTextLabels;
  unsigned mGeneration = 0;
};

}  // namespace charts
