#include "SessionBytes.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: session_fuzz_seeds DIR\n");
    return 2;
  }
  QDir().mkpath(argv[1]);
  QByteArray shortOne = ExampleV1();
  shortOne[0] = 3;
  QByteArray zeroFirst = ExampleV2();
  zeroFirst[2] = 0;
  QByteArray v3 = ExampleV1();
  v3[6] = 3;
  const QList<QByteArray> seeds = {ExampleV1(), ExampleV2(), shortOne, zeroFirst, v3,
                                   Words({0, 7, 0, 2, 0, 0}), Words({1, 9, 0, 2, 1, 2, 0xFFFF, 0xFFFF})};
  int n = 0;
  for (const QByteArray& seed : seeds) {
    QFile f(QDir(argv[1]).filePath(QString("seed%1.osn").arg(n++)));
    if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size()) return 1;
  }
  return 0;
}
