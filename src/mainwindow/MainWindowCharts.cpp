// The segment chart and the session chart: both redrawn after a load and when a
// tab is chosen, and the one on screen again after every change of the session.
#include "charts/Figure.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SessionChartContent.h"
#include "mainwindow/TabPanel.h"
#include "session/Globals.h"

namespace {
constexpr int kSegmentChartTab = 1, kSessionChartTab = 2;
}  // namespace

void MainWindow::UpdateChart() {
  const SessionPtr s = Globals::CurSession;
  UpdateSessionCharts(*SegmentChart(), *SessionChart(), s);
  if (s) segmentChartOf_ = sessionChartOf_ = s;
}

void MainWindow::ChartOnScreenFollowsSession() {
  // Every change of the session makes a new current session, so a chart that was
  // drawn from the current one shows it still. The chart not on screen is drawn
  // when its tab is chosen.
  const SessionPtr s = Globals::CurSession;
  if (!s) return;
  const int tab = MainPanel()->Value();
  if (tab == kSegmentChartTab && segmentChartOf_.lock() != s) {
    FillSegmentChart(*SegmentChart(), *s);
    segmentChartOf_ = s;
  } else if (tab == kSessionChartTab && sessionChartOf_.lock() != s) {
    FillSessionChart(*SessionChart(), *s);
    sessionChartOf_ = s;
  }
}
