#pragma once

namespace charts {

class Graph;

// What a graph needs of the figure that holds it.
class GraphHost {
 public:
  virtual ~GraphHost() = default;
  // The display's backing scale factor as last stored; 0 or below counts as 1 when drawing.
  virtual double HostScalingFactor() const = 0;
  // A graph has fitted one axis (0 x, 1 y) to its data.
  virtual void AutoScaleOccured(Graph& graph, int axis) = 0;
};

}  // namespace charts
