#pragma once

#include "charts/GraphHost.h"

#include <utility>
#include <vector>

// Stands in for a figure: a settable scale factor and a record of the axis fits reported.
struct TestHost : charts::GraphHost {
  double sf = 1;
  std::vector<std::pair<charts::Graph*, int>> fits;
  double HostScalingFactor() const override { return sf; }
  void AutoScaleOccured(charts::Graph& g, int axis) override { fits.emplace_back(&g, axis); }
};
