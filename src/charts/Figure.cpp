/*
 * Shows a grid of graphs in one widget and routes the mouse to them. Initialize builds the graphs,
 * and each paint draws the background, the frame and every graph, placed in its grid cell, into an
 * off-screen image at the device's pixel scale. Mouse positions are scaled into the same pixels
 * and offered to trace, box, graph and figure handlers in turn. Cleanup raises mGeneration, so a
 * walk whose handler rebuilt the figure or a graph stops. Redraw can be called from any thread.
 */
#include "charts/Figure.h"

#include "charts/PainterSurface.h"
#include "charts/Trace.h"
#include "charts/core/PixelMath.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>
#include <stdexcept>

namespace charts {

namespace {
// The largest off-screen image a paint makes, in pixels.
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// Calls a handler through a copy, so a handler that replaces itself stays alive while it runs.
template <typename F, typename... Args>
auto Raise(const F& handler, Args&&... args) {
  F copy = handler;
  return copy(std::forward<Args>(args)...);
}
}  // namespace

Figure::Figure(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers the whole control
}

Figure::~Figure() = default;

void Figure::Cleanup() {
  // Raising the generation lets a mouse walk that is still running see that the figure was
  // rebuilt; each graph is reset before it is dropped, and the colours go back to grey and black.
  ++mGeneration;
  for (auto& g : mGraphs) g->Initialize();
  mGraphs.clear();
  mBackGroundColor = 0xC0C0C0;
  mFrameColor = 0x000000;
}

void Figure::Initialize() { Initialize(0LL); }

void Figure::Initialize(long long lastIndex) {
  Cleanup();
  // With an index out of range the figure has no graphs and the shape {-1, -1}, so
  // SetGraphLocations places nothing.
  if (lastIndex < 0 || lastIndex >= kMaxGraphs) {
    mShape = {-1, -1};
    return;
  }
  mShape = NearSquareGrid(lastIndex + 1);
  for (long long i = 0; i <= lastIndex; ++i) mGraphs.push_back(std::make_unique<Graph>(*this));
}

void Figure::Initialize(long long lastRow, long long lastColumn) {
  // The shape is kept even when the checks below leave no graphs. For example, lastRow 1 and
  // lastColumn 2 make six graphs, stored row by row.
  mShape = {lastRow, lastColumn};
  Cleanup();
  if (lastRow < 0 || lastColumn < 0 || lastRow >= kMaxGraphs || lastColumn >= kMaxGraphs ||
      (lastRow + 1) * (lastColumn + 1) > kMaxGraphs)
    return;
  for (long long i = 0; i < (lastRow + 1) * (lastColumn + 1); ++i) mGraphs.push_back(std::make_unique<Graph>(*this));
}

Graph& Figure::GraphAt(long long index) const {
  // A negative index throws here; at() throws for an index past the last graph.
  if (index < 0) throw std::out_of_range("graph index");
  return *mGraphs.at(size_t(index));
}

Graph& Figure::GraphAt(long long row, long long column) const {
  if (row < 0 || column < 0 || row >= kMaxGraphs || column >= kMaxGraphs) throw std::out_of_range("graph cell");
  // Graphs are stored row by row: in a shape with lastColumn 2, row 1 and column 2 give index 2 +
  // 1 * 3 = 5.
  return GraphAt(column + row * (mShape.lastColumn + 1));
}

long long Figure::IndexOfGraph(const Graph* graph) const {
  for (size_t i = 0; i < mGraphs.size(); ++i)
    if (mGraphs[i].get() == graph) return (long long)i;
  // -1 when the graph is not one of this figure's.
  return -1;
}

void Figure::DeselectAll() {
  for (auto& g : mGraphs) {
    for (auto& t : g->Traces()) t->Selected = false;
    g->BoxSelected = false;
    g->GraphSelected = false;
  }
}

void Figure::AutoScaleOccured(Graph& graph, int axis) {
  if (AutoScale) Raise(AutoScale, graph, axis);
}

void Figure::Redraw() {
  // On the widget's own thread the repaint is requested at once. From another thread only the
  // first call queues one, and the flag is cleared when it runs, so many calls before that give a
  // single repaint.
  if (QThread::currentThread() == thread()) {
    update();
    return;
  }
  if (mRedrawPending.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        mRedrawPending = false;
        update();
      },
      Qt::QueuedConnection);
}

// ---- drawing

void Figure::SetGraphLocations(int width, int height) {
  for (long long i = 0; i <= mShape.lastRow; ++i)
    for (long long j = 0; j <= mShape.lastColumn; ++j) {
      const long long k = i * (mShape.lastColumn + 1) + j;
      // A cell past the last graph stays empty.
      if (k >= GraphCount()) continue;
      const PixelRect cell = GridCell(i, j, mShape, width, height);
      Graph& g = *mGraphs[size_t(k)];
      g.SetWidth(cell.width);
      g.SetHeight(cell.height);
      g.SetLeft(cell.left);
      g.SetTop(cell.top);
    }
}

void Figure::DrawContent(ChartSurface& g) {
  const int w = g.Width(), h = g.Height();
  g.SetAntiAlias(AntiAlias);
  g.SetColor(mBackGroundColor);
  g.FillRect(0, 0, w, h);
  // The frame pen grows with the scale, and by the surface's rule the outline lies inside the
  // image's edges.
  g.SetPenSize(EffectiveScale(ScalingFactor));
  g.SetColor(mFrameColor);
  g.DrawRect(0, 0, w, h);
  SetGraphLocations(w, h);
  for (size_t i = 0; i < mGraphs.size(); ++i) mGraphs[i]->Draw(g);
}

void Figure::Draw(QPainter& painter, int width, int height, bool fitToPage) {
  double w = width, h = height;
  // The drawing keeps the control's shape inside the page. For example, a 400 x 200 control
  // (aspect 2) on a 300 x 300 page: 2 > 1, so h = trunc(300 / 2) = 150 and w stays 300.
  if (fitToPage) {
    if (this->width() <= 0 || this->height() <= 0 || height <= 0) return;  // no shape to keep
    const double aspect = double(this->width()) / this->height();
    if (aspect > double(width) / height) {
      h = std::trunc(w / aspect);
    } else {
      w = std::trunc(aspect * h);
    }
  }
  const double sf = EffectiveScale(ScalingFactor);
  // While painting at a scale above 1, the image has device pixels: a 600 x 400 control at scale 2
  // makes a 1200 x 800 image, drawn back into 600 x 400.
  const int pw = TruncOr0(mIsRetina ? w * sf : w), ph = TruncOr0(mIsRetina ? h * sf : h);
  // Nothing is drawn when the image would be empty or would exceed 64 Mi pixels, such as 8192 x
  // 8192.
  if (pw <= 0 || ph <= 0 || (long long)pw * ph > kMaxImagePixels) return;

  QImage picture(pw, ph, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&picture);
    PainterSurface surface(p);
    DrawContent(surface);
  }
  if (mIsRetina)
    painter.drawImage(QRectF(0, 0, w, h), picture);
  else
    painter.drawImage(QPointF(0, 0), picture);
}

void Figure::DrawToGraphics(QPainter& painter, int width, int height, bool fitToPage) {
  Draw(painter, width, height, fitToPage);
}

void Figure::paintEvent(QPaintEvent*) {
  // mIsRetina holds only during this paint, so a later DrawToGraphics makes its image at the
  // page's own size.
  ScalingFactor = float(devicePixelRatioF());
  mIsRetina = ScalingFactor > 1;
  QPainter painter(this);
  Draw(painter, width(), height(), false);
  mIsRetina = false;
}

void Figure::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Open is raised once, at the first show.
  if (mOpened) return;
  mOpened = true;
  if (Open) Raise(Open);
}

// ---- mouse

QPoint Figure::Scaled(QPointF controlPoint) const {
  const double sf = EffectiveScale(ScalingFactor);
  // Positions are truncated and then scaled to image pixels: (10.7, 5.2) at scale 2 gives (20,
  // 10).
  return {TruncOr0(std::trunc(controlPoint.x()) * sf), TruncOr0(std::trunc(controlPoint.y()) * sf)};
}

bool Figure::WalkGraphs(Walk walk, int x, int y) {
  // For each graph under the point, the walk offers the point to the traces hit inside its box,
  // then to the box, then to the graph itself. Presses use the MouseDown handlers and releases the
  // Click ones. A handler returning true, or a rebuild, ends the walk; otherwise the figure
  // handler runs last.
  const bool press = walk == Walk::Press;
  const auto& traceEvent = press ? MouseDownTrace : TraceClick;
  const auto& boxEvent = press ? MouseDownBox : BoxClick;
  const auto& graphEvent = press ? MouseDownGraph : GraphClick;
  // A handler that rebuilds the figure or a graph ends the walk.
  const unsigned generation = mGeneration;
  for (size_t gi = 0; gi < mGraphs.size(); ++gi) {
    Graph& graph = *mGraphs[gi];
    const unsigned graphGeneration = graph.Generation();
    // Both generations are taken before any handler runs, so a rebuild of either the figure or
    // this graph counts.
    auto changed = [&] { return mGeneration != generation || graph.Generation() != graphGeneration; };
    if (!graph.Contains(x, y)) continue;
    if (graph.BoxContains(x, y)) {
      for (size_t ti = 0; ti < graph.Traces().size(); ++ti) {
        Trace& trace = *graph.Traces()[ti];
        long long index = 0;
        if (!trace.Contains(x, y, index) || !traceEvent) continue;
        if (Raise(traceEvent, graph, trace, x, y, index, graph.Pixel2ValueX(x), graph.Pixel2ValueY(y)) || changed())
          return true;
      }
      if (boxEvent && (Raise(boxEvent, graph, x, y, graph.Pixel2ValueX(x), graph.Pixel2ValueY(y)) || changed()))
        return true;
    }
    if (graphEvent && (Raise(graphEvent, graph, x, y) || changed())) return true;
  }
  const auto& figureEvent = press ? MouseDownFigure : FigureClick;
  if (figureEvent) Raise(figureEvent, x, y);
  return true;
}

void Figure::MoveWalk(int x, int y) {
  // Only the first graph under the point takes the move.
  Graph* found = nullptr;
  for (auto& g : mGraphs)
    if (g->Contains(x, y)) {
      found = g.get();
      break;
    }
  if (!found) {
    if (MouseMove) Raise(MouseMove, x, y);
    return;
  }
  Graph& graph = *found;
  if (!graph.BoxContains(x, y)) {
    if (MouseOverGraph) Raise(MouseOverGraph, graph, x, y);
    return;
  }
  const unsigned generation = mGeneration, graphGeneration = graph.Generation();
  for (size_t ti = 0; ti < graph.Traces().size(); ++ti) {
    Trace& trace = *graph.Traces()[ti];
    long long index = 0;
    if (!trace.Contains(x, y, index) || !MouseOverTrace) continue;
    // A trace handler returning true, or a rebuild, skips the box handler.
    if (Raise(MouseOverTrace, graph, trace, x, y, index, graph.Pixel2ValueX(x), graph.Pixel2ValueY(y)) ||
        mGeneration != generation || graph.Generation() != graphGeneration)
      return;
  }
  if (MouseOverBox) Raise(MouseOverBox, graph, x, y, graph.Pixel2ValueX(x), graph.Pixel2ValueY(y));
}

void Figure::mousePressEvent(QMouseEvent* event) {
  // An ignored press goes on to the parent widget. Only presses are gated here; releases still
  // walk the graphs.
  if (!EnableMouseEvents) {
    event->ignore();
    return;
  }
  const QPoint p = Scaled(event->position());
  WalkGraphs(Walk::Press, p.x(), p.y());
  event->accept();
}

void Figure::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = Scaled(event->position());
  WalkGraphs(Walk::Release, p.x(), p.y());
}

void Figure::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = Scaled(event->position());
  // A drag with any button raises MouseDrag whether or not mouse events are enabled; plain moves
  // walk the graphs only when they are.
  if (event->buttons() != Qt::NoButton) {
    if (MouseDrag) Raise(MouseDrag, p.x(), p.y());
  } else if (EnableMouseEvents) {
    MoveWalk(p.x(), p.y());
  }
}

void Figure::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = Scaled(event->position());
  // DoubleClick is raised before the press walk.
  if (DoubleClick) Raise(DoubleClick, p.x(), p.y());
  mousePressEvent(event);  // the second click is a press like the first
}

void Figure::wheelEvent(QWheelEvent* event) {
  const QPoint p = Scaled(event->position());
  const bool handled =
      MouseWheel && Raise(MouseWheel, p.x(), p.y(), event->angleDelta().x(), event->angleDelta().y());
  // An ignored wheel event goes on to the parent widget, so only a handler returning true keeps
  // it.
  event->setAccepted(handled);
}

}  // namespace charts
