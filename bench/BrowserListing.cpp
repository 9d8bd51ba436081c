// The device browser on a large folder: lists a volume holding many tracks (100,000
// unless a number is given; a folder given after it is listed as it stands) and
// prints how long the listing took and the longest time the main thread did not
// get back to its event loop meanwhile (the window's first opening, which comes
// before, apart). A manual tool, not part of the tests; run it under a real display
// or with QT_QPA_PLATFORM=offscreen.
#include "browser/BrowserLB.h"
#include "browser/BrowserWindow.h"
#include "platform/DebugLog.h"
#include "platform/VolumeSource.h"
#include "session/Globals.h"
#include "shell/App.h"
#include "shell/OSNFIleTypes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
// The test tracks, linked (or copied, across file systems) round by round under
// numbered names.
bool FillWithTracks(const QString& folder, int count) {
  const QStringList kinds = QDir(LUMA_TRACKS_DIR).entryList({"*.mp3", "*.wav"}, QDir::Files, QDir::Name);
  if (kinds.isEmpty()) return false;
  for (int i = 0; i < count; ++i) {
    const QString kind = kinds[i % kinds.size()];
    const QString name = QStringLiteral("%1 %2").arg(i, 5, 10, QLatin1Char('0')).arg(kind);
    const std::filesystem::path from = QFile::encodeName(QString(LUMA_TRACKS_DIR "/") + kind).toStdString();
    const std::filesystem::path to = QFile::encodeName(folder + '/' + name).toStdString();
    std::error_code failed;
    std::filesystem::create_hard_link(from, to, failed);
    if (failed && !std::filesystem::copy_file(from, to, failed)) return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  App app(argc, argv);
  OSNFIleTypes::_Initialize();
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  QTemporaryDir made;
  QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : made.path();
  if (argc <= 2 && !FillWithTracks(folder, count)) {
    std::fprintf(stderr, "could not write the tracks into %s\n", qPrintable(folder));
    return 1;
  }
  int logLines = 0;
  Platform::SetLogSink([&logLines](const QString&) { ++logLines; });
  const QString name = Platform::VolumeName(folder);
  Globals::OrivenVols.push_back({folder, name, name});

  // A tick every millisecond: the gap between two ticks is how long the main thread was away.
  QElapsedTimer clock;
  qint64 last = 0, longest = 0, ticks = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    ++ticks;
  });
  QElapsedTimer listing;
  qint64 opening = 0;
  QTimer::singleShot(0, [&] {
    clock.start();
    tick.start(1);
    listing.start();
    BrowserWindow& w = BrowserWindow::Instance();
    // The window is open and its listing under way: from here on, the listing's gaps.
    opening = clock.nsecsElapsed();
    last = opening;
    auto* done = new QTimer(&app);
    QObject::connect(done, &QTimer::timeout, [&, done] {
      if (!BrowserWindow::Exists() || w.BLB()->Busy()) return;
      done->stop();
      const qint64 took = listing.elapsed();
      QTreeWidgetItem* root = w.BLB()->topLevelItem(0);
      // Let the window paint the listed rows once before stopping.
      QTimer::singleShot(200, &app, [&, root, took] {
        std::printf("rows: %d, listed in %.2f s; main thread away from its event loop at most %.1f ms (%lld ticks)\n",
                    root ? root->childCount() : 0, took / 1000.0, longest / 1e6, static_cast<long long>(ticks));
        std::printf("window opened in %.1f ms before that\n", opening / 1e6);
        std::printf("log lines: %d\n", logLines);
        app.quit();
      });
    });
    done->start(5);
  });
  app.exec();
  return 0;
}
