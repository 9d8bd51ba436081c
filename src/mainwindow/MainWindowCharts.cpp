// The segment chart and the session chart, redrawn after a load and when a tab is chosen.
#include "charts/Figure.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SessionChartContent.h"
#include "session/Globals.h"

void MainWindow::UpdateChart() { UpdateSessionCharts(*SegmentChart(), *SessionChart(), Globals::CurSession); }
