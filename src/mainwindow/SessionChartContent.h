#pragma once

#include "session/osnSession.h"

#include <vector>

namespace charts {
class Figure;
}

// The beat of a session drawn as the main window's two charts: against the segment number
// (segment chart) and against the elapsed session time in minutes (session chart).

// One entry per segment, in segment order.
struct SessionChartData {
  std::vector<double> SegmentNumbers;  // 0, 1, 2, ...
  std::vector<double> ElapsedMinutes;  // where each segment ends: running sum of time / 6000
  std::vector<double> Beat;            // hertz: beat / 100
};
SessionChartData BuildSessionChartData(const osnSession& session);

// Each resets its figure; with no segments it leaves the figure hidden, otherwise it plots,
// sets limits, ticks, title and captions, asks for a repaint and shows the figure.
void FillSegmentChart(charts::Figure& segmentChart, const SessionChartData& data);
void FillSessionChart(charts::Figure& sessionChart, const SessionChartData& data);
void FillSegmentChart(charts::Figure& segmentChart, const osnSession& session);
void FillSessionChart(charts::Figure& sessionChart, const osnSession& session);

// The whole chart refresh: nothing without a session (the figures stay as they are);
// otherwise both figures are refilled from one pass over the segments. The session is held
// for the pass, so a repair that replaces the current session meanwhile cannot free it.
void UpdateSessionCharts(charts::Figure& segmentChart, charts::Figure& sessionChart, SessionPtr session);
