// Opening the largest session into the table: load, fill and the first paint.
#include "mainwindow/MainWindow.h"
#include "session/App.h"
#include "session/Globals.h"
#include "session/OSNFIleTypes.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "LargeSession.h"

static void BM_OpenLargestSessionIntoTable(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.osn");
  if (!WriteLargeSession(path, 65535)) state.SkipWithError("cannot write");
  MainWindow& window = MainWindow::Instance();
  for (auto _ : state) {
    App::Instance()->Event_OpenDocument(path);
    window.repaint();
    benchmark::DoNotOptimize(Globals::CurSession.get());
  }
}
BENCHMARK(BM_OpenLargestSessionIntoTable)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  OSNFIleTypes::_Initialize();
  App app(argc, argv);
  Globals::SetViewAccessor([]() -> SessionView& { return MainWindow::Instance(); });
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  return 0;
}
