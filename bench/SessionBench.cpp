/*
 * Times building a session from the 65,535-segment version-2 image of LargeSession.h in two ways:
 * from bytes in memory, reading back twenty field texts of every segment, and from a file written
 * once, then opened and read whole each round.
 */
#include "session/osnSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "LargeSession.h"

static void BM_BuildAndReadAllTexts(benchmark::State& state) {
  const QByteArray img = LargeV2Image(65535);
  for (auto _ : state) {
    osnSession s(img);
    qsizetype chars = 0;
    for (const osnSegment& seg : s.Segments)
      for (quint8 k = 0; k < 20; ++k) chars += seg.ValAsString(k).size();
    // The summed text lengths pass through DoNotOptimize so the text calls cannot be dropped as
    // unused.
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(BM_BuildAndReadAllTexts)->Unit(benchmark::kMillisecond);

static void BM_BuildFromFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.osn");
  if (!WriteLargeSession(path, 65535)) state.SkipWithError("cannot write");
  for (auto _ : state) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read");
    osnSession s(f.readAll());
    benchmark::DoNotOptimize(s.Segments.size());
  }
}
BENCHMARK(BM_BuildFromFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
