#pragma once

#include "charts/core/ChartTypes.h"

namespace charts {

class ChartSurface;
class Graph;

// The box inside a graph's plot box that lists its visible traces: each name right-aligned,
// followed by a sample of the trace's line with its marker in the middle.
class Legend {
 public:
  explicit Legend(Graph& graph);
  Legend(Graph& graph, int location);

  // Place codes 0-7 (see LegendPlace); any other value is stored as 0 (top right).
  int Location() const { return mLocation; }
  void SetLocation(int location);

  void Draw(ChartSurface& g) const;
  double ScalingFactor() const;

  int TextSize = 11;
  bool Visible = false;
  Color BoxColor = 0xFFFFFF;
  Color BoxFrameColor = 0x000000;
  Color TextColor = 0x000000;

 private:
  int mLocation = 0;
  Graph* mGraph;
};

}  // namespace charts
