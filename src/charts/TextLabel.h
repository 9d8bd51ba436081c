#pragma once

#include "charts/core/ChartTypes.h"

#include <QString>

namespace charts {

class ChartSurface;
class Graph;

// A line of text pinned to a point in a graph's data units.
class TextLabel {
 public:
  explicit TextLabel(Graph& graph);
  TextLabel(Graph& graph, const QString& text, double x, double y);

  void Draw(ChartSurface& g) const;
  double ScalingFactor() const;

  int TextSize = 12;
  bool Visible = true;
  Color TextColor = 0x000000;
  QString Text;
  double x = 0, y = 0;
  // Kept for callers; drawing uses the graph's font.
  QString TextFont = QStringLiteral("Arial");
  // 0 starts at the point, 1 centres on it, 2 ends at it; other values act as 0.
  int HorizontalAlignment = 0;
  // 0 baseline through the point, 1 half a text height below, 2 a full height below.
  int VerticalAlignment = 0;

 private:
  Graph* mGraph;
};

}  // namespace charts
