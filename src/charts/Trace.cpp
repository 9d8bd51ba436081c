/*
 * Draws a trace and tests pixels against it. Draw maps each point through the graph's axis
 * mappings and skips a point on the same pixel as the one before. For every other point it draws
 * the marker, the stem and the segment from the point before, with the segment first clipped to
 * the limits in data units. DrawLine breaks a segment into the pieces of the line style. Contains
 * collects the trace's distinct pixels and leaves the test to HitTrace.
 */
#include "charts/Trace.h"

#include "charts/ChartSurface.h"
#include "charts/Graph.h"
#include "charts/core/Clipping.h"
#include "charts/core/LineSpec.h"
#include "charts/core/Strokes.h"

#include <optional>

namespace charts {

Trace::Trace(Graph& graph) : mGraph(&graph) {}

Trace::Trace(Graph& graph, std::vector<double> xs, std::vector<double> ys, const QString& spec)
    : x(std::move(xs)), y(std::move(ys)), mGraph(&graph) {
  const std::string text = spec.toStdString();
  const LineSpec parsed = ParseLineSpec(text);
  LineStyle = parsed.lineStyle;
  MarkerStyle = parsed.markerStyle;
  LineWidth = parsed.lineWidth;
  LineColor = parsed.lineColor;
}

double Trace::ScalingFactor() const { return mGraph->ScalingFactor(); }

namespace {
// Both mappings of a graph, taken once for a pass over the points.
struct PointMapping {
  // Copies both mappings once, so the graph is not queried for each point.
  explicit PointMapping(const Graph& g) : x(g.MappingX()), y(g.MappingY()) {}
  std::optional<PixelPoint> operator()(double xv, double yv) const {
    const std::optional<int> px = x.ToPixel(xv), py = y.ToPixel(yv);
    if (!px || !py) return std::nullopt;
    return PixelPoint{*px, *py};
  }
  AxisMapping x, y;
};
}  // namespace

void Trace::Draw(ChartSurface& g) const {
  if (!Visible || (MarkerStyle == MarkerNone && LineStyle == LineNone)) return;
  const double sf = ScalingFactor();
  g.SetColor(Selected ? kSelectionColor : LineColor);
  // Selection adds 2 to the width before scaling: width 1 at factor 1.5 gives a pen of 4.5 when
  // selected and 1.5 otherwise.
  g.SetPenSize(sf * (Selected ? LineWidth + 2.0 : double(LineWidth)));

  const Limits& lim = mGraph->AxisLimits();
  const PointMapping pixelOf(*mGraph);
  std::optional<PixelPoint> previous;
  for (size_t i = 0; i < PointCount(); ++i) {
    const std::optional<PixelPoint> p = pixelOf(x[i], y[i]);
    // A point on the pixel of the one before adds nothing.
    const bool repeat = i > 0 && p && previous && *p == *previous;
    previous = p;
    if (repeat) continue;
    if (MarkerStyle != MarkerNone && p && InsideLimits(x[i], y[i], lim)) DrawMarker(g, p->x, p->y);
    // Stems need only x inside the limits, because DrawStemAt clamps them in y.
    if (Stem && lim.minX <= x[i] && x[i] <= lim.maxX) DrawStemAt(g, x[i], y[i]);
    if (i > 0 && LineStyle != LineNone) DrawSegment(g, i, pixelOf);
  }
}

void Trace::DrawStemAt(ChartSurface& g, double xv, double yv) const {
  const Limits& lim = mGraph->AxisLimits();
  // A stem runs from 0, or from minY when 0 lies below the limits, up to the value, with both ends
  // clamped into the limits. With minY 2, maxY 10 and value 12 it runs from 2 to 10. It is skipped
  // when it lies wholly outside the limits.
  if ((lim.minY > 0 && yv < lim.minY) || (lim.maxY < 0 && yv > lim.maxY)) return;
  double base = lim.minY > 0 ? lim.minY : 0;
  if (base > lim.maxY) base = lim.maxY;
  double top = yv < lim.minY ? lim.minY : yv;
  if (top > lim.maxY) top = lim.maxY;
  const std::optional<int> px = mGraph->TryValue2PixelX(xv);
  const std::optional<int> y1 = mGraph->TryValue2PixelY(base), y2 = mGraph->TryValue2PixelY(top);
  if (px && y1 && y2) DrawStem(g, *px, *y1, *y2);
}

template <typename Mapping>
void Trace::DrawSegment(ChartSurface& g, size_t i, const Mapping& pixelOf) const {
  const std::optional<ClippedSegment> seg =
      ClipSegment({x[i - 1], y[i - 1]}, {x[i], y[i]}, mGraph->AxisLimits());
  // The segment is dropped when nothing of it is inside the limits or when either clipped end has
  // no pixel.
  if (!seg) return;
  const std::optional<PixelPoint> a = pixelOf(seg->from.x, seg->from.y);
  const std::optional<PixelPoint> b = pixelOf(seg->to.x, seg->to.y);
  if (a && b) DrawLine(g, a->x, a->y, b->x, b->y);
}

void Trace::DrawLine(ChartSurface& g, int x1, int y1, int x2, int y2) const {
  // A buffer kept per thread and reused between calls, which LinePiecesInto fills.
  thread_local std::vector<PixelLine> pieces;
  LinePiecesInto(pieces, {x1, y1, x2, y2}, LineStyle, LineWidth, ScalingFactor(), g.PenWidth());
  for (const PixelLine& piece : pieces) g.DrawLine(piece.x1, piece.y1, piece.x2, piece.y2);
}

void Trace::DrawMarker(ChartSurface& g, int px, int py) const {
  const MarkerShape m = MarkerGeometry(MarkerStyle, MarkerSize, MarkerSolid, ScalingFactor(), {px, py}, g.PenWidth());
  switch (m.kind) {
    case MarkerShape::Oval:
      if (m.filled)
        g.FillOval(m.ovalX, m.ovalY, m.ovalSize, m.ovalSize);
      else
        g.DrawOval(m.ovalX, m.ovalY, m.ovalSize, m.ovalSize);
      break;
    case MarkerShape::Lines:
      for (const PixelLine& l : m.lines) g.DrawLine(l.x1, l.y1, l.x2, l.y2);
      break;
    case MarkerShape::Polygon:
      if (m.filled)
        g.FillPolygon(m.corners);
      else
        g.DrawPolygon(m.corners);
      break;
    case MarkerShape::None: break;
  }
}

void Trace::DrawStem(ChartSurface& g, int px, int y1, int y2) const {
  const int off = PenOffset(g.PenWidth());
  g.DrawLine(px - off, y1 - off, px - off, y2 - off);
}

bool Trace::Contains(double px, double py, long long& index) const {
  if (PointCount() == 0) return false;
  const PointMapping pixelOf(*mGraph);
  std::vector<HitPixel> pixels;
  for (size_t i = 0; i < PointCount(); ++i) {
    const std::optional<PixelPoint> p = pixelOf(x[i], y[i]);
    if (!p) continue;
    // Unmapped points and runs on one pixel are left out. Each kept pixel holds the index of the
    // first point of its run.
    if (!pixels.empty() && pixels.back().x == p->x && pixels.back().y == p->y) continue;
    pixels.push_back({p->x, p->y, (long long)i});
  }
  index = -1;
  // The stem base is the pixel of y = 0. When 0 has no pixel, stems are not tested.
  const TraceHitStyle style{LineStyle, MarkerStyle, MarkerSize, Stem, mGraph->TryValue2PixelY(0)};
  const std::optional<long long> hit = HitTrace(pixels, (long long)PointCount(), style, px, py);
  if (hit) index = *hit;
  return hit.has_value();
}

}  // namespace charts
