#pragma once

#include "charts/Graph.h"
#include "charts/GraphHost.h"
#include "charts/core/Layout.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace charts {

class ChartSurface;

// The chart control: a grid of graphs laid out in equal cells, painted through an
// off-screen image at the display's scale factor, with mouse actions reported per graph,
// per trace and per plot box. Coordinates in every event are drawing pixels: the control
// coordinates times the scale factor.
class Figure : public QWidget, public GraphHost {
  Q_OBJECT

 public:
  explicit Figure(QWidget* parent = nullptr);
  ~Figure() override;

  // One graph; `lastIndex` + 1 graphs in a near-square grid; a full grid of the given last
  // row and column indexes. A negative index or more than kMaxGraphs graphs leaves the
  // figure empty. Every form resets the background and frame colours.
  void Initialize();
  void Initialize(long long lastIndex);
  void Initialize(long long lastRow, long long lastColumn);

  // std::out_of_range for an index outside the graphs.
  Graph& GraphAt(long long index) const;
  Graph& GraphAt(long long row, long long column) const;
  const std::vector<std::unique_ptr<Graph>>& Graphs() const { return mGraphs; }
  long long GraphCount() const { return (long long)mGraphs.size(); }
  long long IndexOfGraph(const Graph* graph) const;
  GridShape Grid() const { return mShape; }

  Color BackGroundColor() const { return mBackGroundColor; }
  void SetBackGroundColor(Color c) { mBackGroundColor = c; }
  Color FrameColor() const { return mFrameColor; }
  void SetFrameColor(Color c) { mFrameColor = c; }

  // Clears the selection flags of every trace and graph; shown at the next repaint.
  void DeselectAll();
  // Repaints the whole control. Safe from any thread: off the main thread the repaint is
  // queued to it, and requests made before it runs are folded into one.
  void Redraw();
  // Draws the figure onto a painter's device of the given size; with fitToPage the drawing
  // keeps the control's aspect ratio.
  void DrawToGraphics(QPainter& painter, int width, int height, bool fitToPage);
  // Background, frame and every graph on a surface of its own size.
  void DrawContent(ChartSurface& g);
  bool IsRetina() const { return mIsRetina; }

  double HostScalingFactor() const override { return ScalingFactor; }
  void AutoScaleOccured(Graph& graph, int axis) override;

  // The display's backing scale factor, stored at every paint; 0 until the first paint.
  float ScalingFactor = 0;
  bool EnableMouseEvents = true;
  bool AntiAlias = true;

  // Events. One without a handler is not raised and counts as returning false; true from a
  // Boolean event ends the walk that raised it.
  std::function<bool(Graph&, int x, int y)> GraphClick, MouseDownGraph;
  std::function<bool(Graph&, Trace&, int x, int y, long long index, double xValue, double yValue)> TraceClick,
      MouseOverTrace, MouseDownTrace;
  std::function<bool(Graph&, int x, int y, double xValue, double yValue)> BoxClick, MouseDownBox;
  std::function<void(Graph&, int x, int y, double xValue, double yValue)> MouseOverBox;
  std::function<void(Graph&, int x, int y)> MouseOverGraph;
  std::function<void(int x, int y)> MouseMove, FigureClick, MouseDownFigure, MouseDrag, DoubleClick;
  std::function<void(Graph&, int axis)> AutoScale;
  std::function<void()> Open;
  std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  enum class Walk { Press, Release };
  void Cleanup();
  void SetGraphLocations(int width, int height);
  void Draw(QPainter& painter, int width, int height, bool fitToPage);
  QPoint Scaled(QPointF controlPoint) const;
  bool WalkGraphs(Walk walk, int x, int y);
  void MoveWalk(int x, int y);

  std::vector<std::unique_ptr<Graph>> mGraphs;
  GridShape mShape;
  Color mBackGroundColor = 0xC0C0C0;
  Color mFrameColor = 0x000000;
  bool mIsRetina = false;
  bool mOpened = false;
  unsigned mGeneration = 0;
  std::atomic<bool> mRedrawPending{false};
};

}  // namespace charts
