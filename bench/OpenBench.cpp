// Opening the largest session into the table: load, fill and the first paint,
// into a window that shows no rows and replacing a session of the same size.
#include "mainwindow/MainWindow.h"
#include "session/Globals.h"
#include "shell/App.h"
#include "shell/OSNFIleTypes.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "LargeSession.h"

namespace {
void OpenAndPaint(const QString& path) {
  App::Instance()->Event_OpenDocument(path);
  MainWindow::Instance().repaint();
  benchmark::DoNotOptimize(Globals::CurSession.get());
}
}  // namespace

// Each round first opens a session without segments, so the table starts empty.
static void BM_OpenLargestIntoEmptyWindow(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.osn"), empty = dir.filePath("empty.osn");
  if (!WriteLargeSession(path, 65535) || !WriteLargeSession(empty, 0)) state.SkipWithError("cannot write");
  for (auto _ : state) {
    state.PauseTiming();
    OpenAndPaint(empty);
    state.ResumeTiming();
    OpenAndPaint(path);
  }
}
BENCHMARK(BM_OpenLargestIntoEmptyWindow)->Unit(benchmark::kMillisecond)->Iterations(7);

// Each round opens the largest session over itself.
static void BM_OpenLargestReplacingLoaded(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.osn");
  if (!WriteLargeSession(path, 65535)) state.SkipWithError("cannot write");
  OpenAndPaint(path);
  for (auto _ : state) OpenAndPaint(path);
}
BENCHMARK(BM_OpenLargestReplacingLoaded)->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  OSNFIleTypes::_Initialize();
  App app(argc, argv);
  app.SetDocumentView([]() -> SessionView& { return MainWindow::Instance(); });
  MainWindow::Instance();
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  return 0;
}
