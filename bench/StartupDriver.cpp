// Start-up to a first paint, for timing from outside (for example 20 runs under
// `time`): "bare" shows a plain window; "lumacraft FILE" starts the editor as
// its main() does, opens FILE, paints the window once and quits. "edits FILE N"
// then commits N edits of one cell and prints the memory each undo step took.
#include "grid/CustomCell.h"
#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "session/osnSession.h"
#include "shell/App.h"
#include "shell/MainMenuBar.h"
#include "shell/OSNFIleTypes.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
long ResidentKiB() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
  return -1;
}

void CommitEdits(int count) {
  CustomListBox& table = *MainWindow::Instance().SessionTable();
  const long before = ResidentKiB();
  for (int i = 0; i < count; ++i) {
    table.StartEditingCell(1, 2);
    table.CC->SpinTextField()->setText(QString::number(1 + i % 50) + ".00");
    table.CC->Deactivate();
    MainWindow::Instance().repaint();
  }
  const long after = ResidentKiB();
  std::printf("resident %ld KiB after open, %ld KiB after %d edits (%zu undo steps): %.0f KiB a step\n", before,
              after, count, osnSession::UndoBuffer.size(), double(after - before) / std::max<size_t>(1, osnSession::UndoBuffer.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "bare") == 0) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1300, 900);
    window.show();
    QTimer::singleShot(0, &app, [&] {
      window.repaint();
      QCoreApplication::quit();
    });
    return app.exec();
  }
  const bool edits = argc >= 4 && std::strcmp(argv[1], "edits") == 0;
  if (!edits && (argc < 3 || std::strcmp(argv[1], "lumacraft") != 0)) {
    std::fprintf(stderr, "usage: startup_driver bare | lumacraft FILE | edits FILE N\n");
    return 2;
  }
  OSNFIleTypes::_Initialize();
  App app(argc, argv);
  MainMenuBar::Instance();
  app.SetDocumentView([]() -> SessionView& { return MainWindow::Instance(); });
  MainWindow::Instance();
  app.Event_Open();
  const QString path = QString::fromLocal8Bit(argv[2]);
  const int count = edits ? std::atoi(argv[3]) : 0;
  QTimer::singleShot(0, &app, [&app, path, count] {
    app.OpenFromDesktop(path);
    MainWindow::Instance().repaint();
    if (count > 0) CommitEdits(count);
    MainWindow::Instance().SetContentsChanged(false);  // quit without asking to save
    std::fflush(stdout);
    QCoreApplication::quit();
  });
  return app.exec();
}
