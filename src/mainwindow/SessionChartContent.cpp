#include "mainwindow/SessionChartContent.h"

#include "charts/Figure.h"
#include "session/osnSession.h"

#include <algorithm>
#include <cmath>

using charts::Figure;
using charts::Graph;

namespace {

// The next multiple of 10 at or above v.
double UpToTen(double v) { return std::ceil(v / 10) * 10; }

// Resets the figure; false (and the figure hidden) when there is nothing to plot.
bool Reset(Figure& figure, const SessionChartData& data) {
  figure.Initialize();
  if (data.Beat.empty()) {
    figure.setVisible(false);
    return false;
  }
  return true;
}

void Finish(Figure& figure, Graph& graph, const char* title, const char* xLabel) {
  graph.Title = QString::fromLatin1(title);
  graph.XLabel = QString::fromLatin1(xLabel);
  graph.YLabel = QStringLiteral("Beat (Hz)");
  figure.Redraw();
  figure.setVisible(true);
}

}  // namespace

SessionChartData BuildSessionChartData(const osnSession& session) {
  SessionChartData d;
  const size_t n = session.Segments.size();
  d.SegmentNumbers.reserve(n);
  d.ElapsedMinutes.reserve(n);
  d.Beat.reserve(n);
  // The charts are drawn after every change. Segments that lie whole in the image
  // are read straight from it; any other (a damaged file, a layout not known)
  // through a passing view, which starts the repair where one is due as reading
  // its view would, and keeps no view of its own.
  const size_t whole = session.LayoutKnown() ? std::min(n, session.SegmentsInsideImage()) : 0;
  const uchar* segments =
      whole > 0 ? reinterpret_cast<const uchar*>(session.Raw.constData()) + 2 * *session.SegsStart() : nullptr;
  const auto segmentBytes = static_cast<size_t>(2 * session.SegLength());
  auto& self = const_cast<osnSession&>(session);
  double minutes = 0.0;
  for (size_t i = 0; i < n; ++i) {
    quint16 time = 0, beat = 0;
    if (i < whole) {
      const uchar* segment = segments + i * segmentBytes;
      time = osnSegment::ValueAt(segment, SegTime);
      beat = osnSegment::ValueAt(segment, Beat);
    } else {
      const osnSegment view(self, static_cast<qint64>(i));
      time = view.Value(SegTime);
      beat = view.Value(Beat);
    }
    d.SegmentNumbers.push_back(double(i));
    minutes += time / 6000.0;
    d.ElapsedMinutes.push_back(minutes);
    d.Beat.push_back(beat / 100.0);
  }
  return d;
}

void FillSegmentChart(Figure& segmentChart, const SessionChartData& data) {
  if (!Reset(segmentChart, data)) return;
  Graph& graph = segmentChart.GraphAt(0);
  graph.Plot(data.SegmentNumbers, data.Beat, QStringLiteral("n d r 2"));
  graph.SetLimits(graph.MinX(), graph.MaxX(), 0, UpToTen(graph.MaxY()));
  graph.SetXTick(data.SegmentNumbers);
  Finish(segmentChart, graph, "Segment Chart", "Segment #");
}

void FillSessionChart(Figure& sessionChart, const SessionChartData& data) {
  if (!Reset(sessionChart, data)) return;
  Graph& graph = sessionChart.GraphAt(0);
  graph.Plot(data.ElapsedMinutes, data.Beat, QStringLiteral("- o r 2"));
  graph.SetLimits(graph.MinX(), UpToTen(graph.MaxX()), 0, UpToTen(graph.MaxY()));
  Finish(sessionChart, graph, "Session Chart", "Time (Min)");
}

void FillSegmentChart(Figure& segmentChart, const osnSession& session) {
  FillSegmentChart(segmentChart, BuildSessionChartData(session));
}

void FillSessionChart(Figure& sessionChart, const osnSession& session) {
  FillSessionChart(sessionChart, BuildSessionChartData(session));
}

void UpdateSessionCharts(Figure& segmentChart, Figure& sessionChart, SessionPtr session) {
  if (!session) return;
  const SessionChartData data = BuildSessionChartData(*session);
  FillSegmentChart(segmentChart, data);
  FillSessionChart(sessionChart, data);
}
