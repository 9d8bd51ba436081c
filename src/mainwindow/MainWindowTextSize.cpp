// The table's text-size control, shown over the version label.
#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "widgets/UpDownArrows.h"

#include <QLabel>

namespace {
// The table's text size moves by 1 per click only within 8 to 20: Up at 20 or Down at 8 leaves it
// unchanged.
constexpr qreal kSmallestTextSize = 8;
constexpr qreal kLargestTextSize = 20;
}  // namespace

// Called by the hover region when the pointer enters the version label; the controls hide again
// only once it leaves the label and both of them.
void MainWindow::VersionLabel_MouseEnter() {
  TextSizeLabel()->setVisible(true);
  TextSizeUpDown()->setVisible(true);
}

void MainWindow::VersionLabel_MouseExit() {
  TextSizeLabel()->setVisible(false);
  TextSizeUpDown()->setVisible(false);
}

void MainWindow::TextSizeUpDown_Down() {
  CustomListBox* table = SessionTable();
  if (table->TextSize() > kSmallestTextSize) table->SetTextSize(table->TextSize() - 1);
  // The label is set even when the size stays at its limit, so every click shows the current size
  // in points.
  TextSizeLabel()->setText(QString::number(table->TextSize()) + "pt");
}

void MainWindow::TextSizeUpDown_Up() {
  CustomListBox* table = SessionTable();
  if (table->TextSize() < kLargestTextSize) table->SetTextSize(table->TextSize() + 1);
  TextSizeLabel()->setText(QString::number(table->TextSize()) + "pt");
}
