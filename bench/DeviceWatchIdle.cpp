// Idle cost of the device watch: runs the real watch over the real volume list and
// disk information for a while (60 s unless a number of seconds is given) and prints
// the CPU time it took, as a share of one core. A manual tool, not part of the tests.
#include "mainwindow/DeviceWatch.h"
#include "platform/DebugLog.h"
#include "session/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  int logLines = 0;
  Platform::SetLogSink([&logLines](const QString&) { ++logLines; });

  DeviceWatch watch;
  int passes = 0;
  QObject::connect(&watch, &DeviceWatch::PassFinished, [&passes] { ++passes; });
  // The first pass tests every volume once; measure the idle passes after it.
  double selfStart = 0, childStart = 0;
  QElapsedTimer wall;
  QObject::connect(&watch, &DeviceWatch::PassFinished, [&] {
    if (passes != 1) return;
    selfStart = CpuSeconds(RUSAGE_SELF);
    childStart = CpuSeconds(RUSAGE_CHILDREN);
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  });
  watch.Start();
  app.exec();
  watch.Stop();

  const double elapsed = wall.elapsed() / 1000.0;
  const double self = CpuSeconds(RUSAGE_SELF) - selfStart;
  const double children = CpuSeconds(RUSAGE_CHILDREN) - childStart;
  std::printf("idle passes: %d in %.1f s (%.1f per second); devices: %zu; log lines: %d\n", passes - 1, elapsed,
              (passes - 1) / elapsed, Globals::OrivenVols.size(), logLines);
  std::printf("CPU: %.3f s own + %.3f s child processes = %.3f%% of one core\n", self, children,
              100.0 * (self + children) / elapsed);
  return 0;
}
