#include "session/osnSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
QByteArray LargeV2Image(int segments) {
  QByteArray img(12 + 24 * segments, '\0');
  auto put = [&img](int at, quint16 w) {
    img[at] = char(w & 0xFF);
    img[at + 1] = char(w >> 8);
  };
  put(0, quint16(segments));
  put(2, 7);
  put(6, 2);
  for (int n = 0; n < segments; ++n) {
    const int base = 12 + 24 * n;
    put(base, quint16(100 + n % 900));
    put(base + 2, quint16(1000 + n % 3000));
    for (int b = 8; b < 24; ++b) img[base + b] = char((n + b) % 6);
  }
  return img;
}
}  // namespace

static void BM_BuildAndReadAllTexts(benchmark::State& state) {
  const QByteArray img = LargeV2Image(65535);
  for (auto _ : state) {
    osnSession s(img);
    qsizetype chars = 0;
    for (const osnSegment& seg : s.Segments)
      for (quint8 k = 0; k < 20; ++k) chars += seg.ValAsString(k).size();
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(BM_BuildAndReadAllTexts)->Unit(benchmark::kMillisecond);

static void BM_BuildFromFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.osn");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
    f.write(LargeV2Image(65535));
  }
  for (auto _ : state) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read");
    osnSession s(f.readAll());
    benchmark::DoNotOptimize(s.Segments.size());
  }
}
BENCHMARK(BM_BuildFromFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
