// Writes a seed corpus: the example sessions and a few damaged variants, as bare
// images for session_fuzz, or each followed by a few edits for edit_fuzz.
#include "SessionBytes.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace {
QList<QByteArray> Sessions() {
  QByteArray shortOne = ExampleV1();
  shortOne[0] = 3;
  QByteArray zeroFirst = ExampleV2();
  zeroFirst[2] = 0;
  QByteArray v3 = ExampleV1();
  v3[6] = 3;
  QByteArray furtherWords = Words({2, 9, 0, 2, 3, 5, 0xBEEF, 0x1234});
  furtherWords += ExampleV2().mid(12);
  return {ExampleV1(), ExampleV2(), shortOne, zeroFirst, v3, furtherWords,
          Words({0, 7, 0, 2, 0, 0}), Words({1, 9, 0, 2, 1, 2, 0xFFFF, 0xFFFF})};
}

// The edit fuzzer's input: image length, image, then edits (operation byte and its arguments).
QByteArray WithEdits(const QByteArray& image, const QByteArray& edits) {
  QByteArray out;
  out.append(static_cast<char>(image.size() & 0xFF));
  out.append(static_cast<char>(image.size() >> 8));
  return out + image + edits;
}

QList<QByteArray> EditSeeds() {
  // Cell text from the number list, version choice, row copy, split, undo, rebuild.
  const QByteArray edits[] = {
      QByteArray("\x00\x01\x02\x01\x03", 5),      // row 1, column 2: number text 3
      QByteArray("\x02\x00\x0b", 3),              // version 1, then a plain rebuild
      QByteArray("\x02\x01\x0a\x0a", 4),          // version 2, undo, undo
      QByteArray("\x05\x02\x00\x08\x00\x01\x0a", 7),  // copy row 0 to the end, split row 1, undo
      QByteArray("\x06\x00\x01\x07\x00\x01\x0a", 7),  // delete a row, drag a row, undo
      QByteArray("\x09\x04\x0f\x00\x00\x04\x01\x07", 8),  // move a column, then edit a cell
  };
  QList<QByteArray> out;
  for (const QByteArray& session : Sessions())
    for (const QByteArray& e : edits) out.append(WithEdits(session, e));
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "edit") != 0)) {
    std::fprintf(stderr, "usage: session_fuzz_seeds DIR [edit]\n");
    return 2;
  }
  QDir().mkpath(argv[1]);
  const QList<QByteArray> seeds = argc == 3 ? EditSeeds() : Sessions();
  int n = 0;
  for (const QByteArray& seed : seeds) {
    QFile f(QDir(argv[1]).filePath(QString("seed%1").arg(n++)));
    if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size()) return 1;
  }
  return 0;
}
