// What the session table paints after real edits: changed cells in bold green
// italics against the newest undo snapshot, stripes, the multi-cell selection and
// the pulse-width gate, checked in the decisions and in the painted pixels.
#include "grid/CustomCell.h"
#include "grid/GridFixture.h"

#include <QLineEdit>

namespace {
class CellPainting : public GridTest {
 protected:
  void Click(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(table().viewport(), Qt::LeftButton, mods, CellCentre(row, column));
  }
  bool ChangedLook(int row, int column) {
    const CellLook::Look look = table().LookOfCell(row, column);
    return look.bold && look.italic && look.textColour == CellLook::kChangedCellText;
  }
  QColor Pixel(const QImage& image, int row, int column) {
    return image.pixelColor(table().visualRect(table().model()->index(row, column)).topLeft() + QPoint(2, 2));
  }
  bool HasGreenText(const QImage& image, int row, int column) {
    const QRect r = table().visualRect(table().model()->index(row, column));
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.green() > 180 && c.red() < 100 && c.blue() < 100) return true;
      }
    return false;
  }
};
}  // namespace

TEST_F(CellPainting, AnEditHighlightsExactlyTheChangedCells) {
  OpenLettered(4);
  const int spw = table().FindColByField(SPW);
  EXPECT_FALSE(ChangedLook(1, 2));

  Click(1, 2);
  QTest::keyClicks(table().CC->SpinTextField(), "9");
  QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
  ASSERT_TRUE(table().ShowDiffs);
  ASSERT_EQ(osnSession::UndoBuffer.size(), 1u);
  EXPECT_TRUE(ChangedLook(1, 2));
  EXPECT_FALSE(ChangedLook(2, 2));
  EXPECT_FALSE(ChangedLook(1, 3));
  EXPECT_FALSE(ChangedLook(1, 0));
  // Square sound wave on odd rows: their pulse width shows; sine rows show none.
  EXPECT_TRUE(table().LookOfCell(1, spw).drawText);
  EXPECT_FALSE(table().LookOfCell(2, spw).drawText);

  // The editor moved on to row 2; a Ctrl-click adds row 3 of its column.
  Click(3, 2, Qt::ControlModifier);
  ASSERT_TRUE(table().IsCellSelected(3, 2));
  QApplication::processEvents();
  const QImage shot = table().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (qEnvironmentVariableIsSet("GRID_SCREENSHOT")) window->grab().save(qEnvironmentVariable("GRID_SCREENSHOT"));
  EXPECT_TRUE(HasGreenText(shot, 1, 2));
  EXPECT_FALSE(HasGreenText(shot, 1, 3));
  EXPECT_EQ(Pixel(shot, 0, 3), CellLook::kStripeBackground);
  EXPECT_EQ(Pixel(shot, 1, 3), table().palette().color(QPalette::Base));
  EXPECT_EQ(Pixel(shot, 3, 2), CellLook::kSelectedCellBackground);

  // The waveform is read from the session as rebuilt: a sine row turned square shows its pulse width.
  QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Escape);
  table().CC->Cancel();
  table().SetCell(2, table().FindColByField(SWave), "Square");
  EXPECT_FALSE(table().LookOfCell(2, spw).drawText);
  table().ShowDiffs = true;
  osnSession::Update(*window);
  EXPECT_TRUE(table().LookOfCell(2, spw).drawText);
  EXPECT_TRUE(ChangedLook(2, table().FindColByField(SWave)));
  EXPECT_FALSE(ChangedLook(1, 2));  // the newest snapshot already had that edit

  // A row appended at the end is not compared while the snapshot lacks its segment.
  QStringList texts;
  for (int c = 0; c < 21; ++c) texts << table().Cell(3, c);
  texts[2] = "77.00";
  table().AddRow(texts);
  osnSession::Update(*window);
  EXPECT_FALSE(ChangedLook(4, 2));

  table().ReDraw();
  EXPECT_FALSE(ChangedLook(2, table().FindColByField(SWave)));
}

TEST_F(CellPainting, NothingIsHighlightedOnceEveryChangeIsUndone) {
  OpenLettered(3);
  table().SetCell(1, 2, "8.00");
  table().ShowDiffs = true;
  osnSession::Update(*window);
  EXPECT_TRUE(ChangedLook(1, 2));
  osnSession::Undo(*window);
  ASSERT_TRUE(table().ShowDiffs);
  ASSERT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_FALSE(ChangedLook(1, 2));
  EXPECT_EQ(table().Cell(1, 2), "2.00");
}
