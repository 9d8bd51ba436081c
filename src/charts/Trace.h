#pragma once

#include "charts/core/ChartTypes.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace charts {

class ChartSurface;
class Graph;

// One data series of a graph: its own copies of the x and y values, drawn as a polyline
// with a line style, a marker at each point and optionally stems from y = 0. Lines are cut
// at the graph's limits; markers are drawn only inside them.
class Trace {
 public:
  explicit Trace(Graph& graph);
  // Copies x and y and takes line style, marker, width and colour from the line spec.
  Trace(Graph& graph, std::vector<double> x, std::vector<double> y, const QString& spec);

  void Draw(ChartSurface& g) const;
  // True when the pixel lies on a marker, a segment or a stem; index receives the hit
  // point's data index, or -1 for a segment or a stem.
  bool Contains(double px, double py, long long& index) const;
  void DrawMarker(ChartSurface& g, int x, int y) const;
  void DrawLine(ChartSurface& g, int x1, int y1, int x2, int y2) const;
  void DrawStem(ChartSurface& g, int x, int y1, int y2) const;

  double ScalingFactor() const;
  Graph& OwnerGraph() const { return *mGraph; }

  std::vector<double> x, y;
  Color LineColor = 0x000000;
  int LineStyle = LineSolid;
  int MarkerStyle = MarkerNone;
  int LineWidth = 1;
  int MarkerSize = 7;
  bool Selected = false;
  QString DisplayName;
  bool MarkerSolid = false;
  bool Stem = false;
  bool Visible = true;

  static constexpr Color kSelectionColor = 0x9FCFFF;

 private:
  // Points that both arrays hold.
  size_t PointCount() const { return std::min(x.size(), y.size()); }
  void DrawStemAt(ChartSurface& g, double xv, double yv) const;
  template <typename Mapping>
  void DrawSegment(ChartSurface& g, size_t i, const Mapping& pixelOf) const;

  Graph* mGraph;
};

}  // namespace charts
