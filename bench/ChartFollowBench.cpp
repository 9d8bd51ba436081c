// The chart on screen after a change of the largest session: the chart's own
// share (filled from the new session and painted), and whole commands with a
// chart tab shown, against the same commands with the table shown.
#include "charts/Figure.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/TabPanel.h"
#include "session/Globals.h"
#include "shell/App.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "LargeSession.h"

namespace {
constexpr int kSegments = 65535;

// Paints what the window shows now: the shown tab's page with the rest of the window.
void Paint(QWidget& w) {
  static QImage image;
  if (image.size() != w.size()) image = QImage(w.size(), QImage::Format_ARGB32_Premultiplied);
  w.render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

bool OpenLargest(QTemporaryDir& dir, int tab) {
  const QString path = dir.filePath("large.osn");
  if (!WriteLargeSession(path, kSegments)) return false;
  MainWindow& window = MainWindow::Instance();
  window.MainPanel()->SetValue(0);
  App::Instance()->Event_OpenDocument(path);
  window.MainPanel()->SetValue(tab);
  Paint(window);
  return true;
}
}  // namespace

// The session replaced by an equal one, as every change replaces it: the chart on
// screen is filled from it and painted. Tab 1 is the segment chart, 2 the session chart.
static void BM_ChartOnScreenFollowsAChange(benchmark::State& state) {
  QTemporaryDir dir;
  const int tab = static_cast<int>(state.range(0));
  if (!OpenLargest(dir, tab)) state.SkipWithError("cannot write");
  MainWindow& window = MainWindow::Instance();
  QWidget* chart = tab == 1 ? static_cast<QWidget*>(window.SegmentChart()) : window.SessionChart();
  for (auto _ : state) {
    state.PauseTiming();
    Globals::CurSession = std::make_shared<osnSession>(Globals::CurSession->Raw);
    state.ResumeTiming();
    window.Update();
    Paint(*chart);
  }
  window.MainPanel()->SetValue(0);
}
BENCHMARK(BM_ChartOnScreenFollowsAChange)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A choice in the colour-mode pop-up (one rebuild of every segment) and its
// paint, with the table (0), the segment chart (1) or the session chart (2) shown.
static void BM_ColourModeWithTabShown(benchmark::State& state) {
  QTemporaryDir dir;
  if (!OpenLargest(dir, static_cast<int>(state.range(0)))) state.SkipWithError("cannot write");
  MainWindow& window = MainWindow::Instance();
  int mode = 0;
  for (auto _ : state) {
    state.PauseTiming();
    osnSession::UndoBuffer.clear();
    mode = mode == 0 ? 1 : 0;
    window.CCMPopup()->setCurrentIndex(mode);
    state.ResumeTiming();
    emit window.CCMPopup()->activated(mode);
    Paint(window);
  }
  osnSession::UndoBuffer.clear();
  window.MainPanel()->SetValue(0);
}
BENCHMARK(BM_ColourModeWithTabShown)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Undo of such a choice and its paint, with the table, the segment chart or the
// session chart shown.
static void BM_UndoWithTabShown(benchmark::State& state) {
  QTemporaryDir dir;
  if (!OpenLargest(dir, static_cast<int>(state.range(0)))) state.SkipWithError("cannot write");
  MainWindow& window = MainWindow::Instance();
  for (auto _ : state) {
    state.PauseTiming();
    osnSession::UndoBuffer.clear();
    window.CCMPopup()->setCurrentIndex(1);
    emit window.CCMPopup()->activated(1);
    Paint(window);
    if (osnSession::UndoBuffer.size() != 1) state.SkipWithError("the choice left no undo step");
    state.ResumeTiming();
    MainWindow::MenuItem("EditUndo")->trigger();
    Paint(window);
  }
  osnSession::UndoBuffer.clear();
  window.MainPanel()->SetValue(0);
}
BENCHMARK(BM_UndoWithTabShown)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
