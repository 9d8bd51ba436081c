#include "LargeSession.h"
#include "charts/Figure.h"
#include "mainwindow/SessionChartContent.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A version-2 session of n segments with varied times and beats.
SessionPtr LargeSession(int segments) { return std::make_shared<osnSession>(LargeV2Image(segments)); }

QApplication& App() {
  static int argc = 1;
  static char name[] = "charts_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept for the whole process: destroyed at exit it would outlive Qt's own globals.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void DrawInto(charts::Figure& figure, QImage& image) {
  QPainter p(&image);
  figure.DrawToGraphics(p, image.width(), image.height(), false);
}

}  // namespace

// A chart of a 65,535-segment session: fill from the session, then draw into an image of the
// designed chart size.
template <void (*Fill)(charts::Figure&, const osnSession&)>
static void BM_ChartFillAndDraw(benchmark::State& state) {
  App();
  const SessionPtr session = LargeSession(65535);
  charts::Figure chart;
  QImage image(1288, 279, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    Fill(chart, *session);
    DrawInto(chart, image);
  }
  benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_ChartFillAndDraw<FillSessionChart>)->Name("BM_SessionChartFillAndDraw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartFillAndDraw<FillSegmentChart>)->Name("BM_SegmentChartFillAndDraw")->Unit(benchmark::kMillisecond);

// Drawing alone, as a repaint does, of a chart filled once.
template <void (*Fill)(charts::Figure&, const osnSession&)>
static void BM_ChartDraw(benchmark::State& state) {
  App();
  charts::Figure chart;
  Fill(chart, *LargeSession(65535));
  QImage image(1288, 279, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) DrawInto(chart, image);
  benchmark::DoNotOptimize(image.constBits());
}
// The session chart; the segment chart draws one tick per segment.
BENCHMARK(BM_ChartDraw<FillSessionChart>)->Name("BM_SessionChartDraw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartDraw<FillSegmentChart>)->Name("BM_SegmentChartDraw")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
