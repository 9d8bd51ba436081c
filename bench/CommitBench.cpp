// One commit of the in-cell editor: the whole session rebuilt from the table's
// texts (every field of every row), the undo snapshot, the window's refresh and
// the repaint that follows.
#include "grid/CustomCell.h"
#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "session/Globals.h"
#include "shell/App.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "LargeSession.h"

static void BM_CommitOneCell(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.osn");
  if (!WriteLargeSession(path, static_cast<int>(state.range(0)))) state.SkipWithError("cannot write");
  MainWindow& window = MainWindow::Instance();
  App::Instance()->Event_OpenDocument(path);
  CustomListBox& table = *window.SessionTable();
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    osnSession::UndoBuffer.clear();
    table.StartEditingCell(1, 2);
    table.CC->SpinTextField()->setText(flip ? "7.00" : "8.00");
    flip = !flip;
    state.ResumeTiming();
    table.CC->Deactivate();
    window.repaint();
  }
  osnSession::UndoBuffer.clear();
}
BENCHMARK(BM_CommitOneCell)->Arg(500)->Arg(65535)->Unit(benchmark::kMillisecond);

// The first commit after opening: every row carries its segment, so only the
// edited field is read from its text.
static void BM_FirstCommitAfterOpen(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("large.osn");
  if (!WriteLargeSession(path, static_cast<int>(state.range(0)))) state.SkipWithError("cannot write");
  MainWindow& window = MainWindow::Instance();
  CustomListBox& table = *window.SessionTable();
  for (auto _ : state) {
    state.PauseTiming();
    osnSession::UndoBuffer.clear();
    App::Instance()->Event_OpenDocument(path);
    table.StartEditingCell(1, 2);
    table.CC->SpinTextField()->setText("8.00");
    state.ResumeTiming();
    table.CC->Deactivate();
    window.repaint();
  }
  osnSession::UndoBuffer.clear();
}
BENCHMARK(BM_FirstCommitAfterOpen)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(5);
