// Dragging field columns by their headings, with real mouse events on the
// headings: swaps at a column's centre, both ways, and never a change of the session.
#include "grid/CustomCell.h"
#include "grid/GridFixture.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {
class ColumnDrag : public GridTest {
 protected:
  void Press(int x) { QTest::mousePress(headings(), Qt::LeftButton, Qt::NoModifier, Heading(x)); }
  void Move(int x) { QTest::mouseMove(headings(), Heading(x)); }
  void Release(int x) { QTest::mouseRelease(headings(), Qt::LeftButton, Qt::NoModifier, Heading(x)); }
  // Headings of columns 1 to 5 and the fields they show, in screen order.
  QStringList Headings() {
    QStringList out;
    for (int c = 1; c <= 5; ++c) out << table().Heading(c);
    return out;
  }
  std::vector<int> Fields() {
    std::vector<int> out;
    for (int c = 1; c <= 5; ++c) out.push_back(table().ColumnSettings[size_t(c)].Field);
    return out;
  }
};
}  // namespace

TEST_F(ColumnDrag, SwapsAtTheCentreBothWaysWithoutTouchingTheSession) {
  OpenLettered(3);
  const QByteArray raw = Globals::CurSession->Raw;
  const QString title = window->windowTitle();
  const int beatWidth = table().WidthActual(2);

  Press(Centre(3));  // "L Ptch"
  EXPECT_EQ(table().DragCol, 3);
  Move(Centre(2));  // exactly on the centre: no swap yet, but the drag shows
  EXPECT_EQ(Headings(), QStringList({"Time", "Beat", "L Ptch", "R Ptch", "L Phse"}));
  EXPECT_EQ(table().HeadingCursor(), Qt::ClosedHandCursor);
  EXPECT_EQ(table().LookOfCell(1, 3).fill, CellLook::kDragColumnBackground);

  Move(Centre(2) - 1);
  EXPECT_EQ(Headings(), QStringList({"Time", "L Ptch", "Beat", "R Ptch", "L Phse"}));
  EXPECT_EQ(Fields(), (std::vector<int>{0, 2, 1, 3, 4}));
  EXPECT_EQ(table().Cell(1, 2), "200.00");
  EXPECT_EQ(table().Cell(1, 3), "2.00");
  EXPECT_EQ(table().WidthActual(3), beatWidth);
  EXPECT_EQ(table().FindColByField(1), 3);
  EXPECT_EQ(table().DragCol, 2);
  EXPECT_EQ(table().LookOfCell(1, 2).fill, CellLook::kDragColumnBackground);

  Move(Centre(2) + 3);  // over the dragged column itself
  EXPECT_EQ(Fields(), (std::vector<int>{0, 2, 1, 3, 4}));
  Move(Centre(3));  // on the centre of the column it came from
  EXPECT_EQ(Fields(), (std::vector<int>{0, 2, 1, 3, 4}));
  Move(Centre(3) + 1);  // past it: back where it was
  EXPECT_EQ(Fields(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(table().DragCol, 3);
  Move(Centre(5) + 1);  // a jump over column 4 swaps straight with column 5
  EXPECT_EQ(Headings(), QStringList({"Time", "Beat", "L Phse", "R Ptch", "L Ptch"}));
  EXPECT_EQ(table().Cell(2, 5), "200.00");
  EXPECT_EQ(table().DragCol, 5);
  Release(Centre(5) + 1);

  EXPECT_EQ(table().HeadingCursor(), Qt::ArrowCursor);
  EXPECT_FALSE(table().HeadingDragging());
  EXPECT_FALSE(table().LookOfCell(1, 5).fill.isValid());
  EXPECT_EQ(Globals::CurSession->Raw, raw);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_EQ(window->windowTitle(), title);
  // Every field is read back from the column that now shows it: a rebuild changes nothing.
  osnSession::Update(*window);
  EXPECT_EQ(Globals::CurSession->Raw, raw);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
}

TEST_F(ColumnDrag, ScrolledHeadingsCompareThePointerWithTheScrolledCentre) {
  OpenLettered(3);
  window->resize(500, window->height());
  QApplication::processEvents();
  ASSERT_GT(table().horizontalScrollBar()->maximum(), 60);
  table().SetScrollPositionX(60);
  ASSERT_EQ(header().offset(), 60);

  Press(Centre(3));
  Move(Centre(2) + 5);  // right half of column 2 on screen: not yet past its centre
  EXPECT_EQ(table().ColumnSettings[2].Field, 1);
  Move(Centre(2) - 1);
  EXPECT_EQ(table().ColumnSettings[2].Field, 2);
  EXPECT_EQ(table().ColumnSettings[3].Field, 1);
  Release(Centre(2) - 1);
}

TEST_F(ColumnDrag, TheFirstStepCancelsTheEditorAndColumnZeroTakesNoPart) {
  OpenLettered(3);
  QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(1, 2));
  ASSERT_TRUE(table().CC->isVisible());
  QTest::keyClicks(table().CC->SpinTextField(), "9");
  table().SelectedCells.emplace_back(2, 2);
  table().ShowDiffs = true;

  // From column 0's heading nothing is dragged and the editor stays; the release
  // still clears the highlighting.
  Press(Centre(0));
  Move(Centre(3));
  Move(Centre(2) - 1);
  EXPECT_NE(table().HeadingCursor(), Qt::ClosedHandCursor);
  EXPECT_TRUE(table().CC->isVisible());
  EXPECT_EQ(table().ColumnSettings[2].Field, 1);
  Release(Centre(2) - 1);
  EXPECT_FALSE(table().ShowDiffs);

  // A press on a heading deselects the rows; the first step over a field column
  // cancels the edit without committing, also when no swap follows.
  table().SetListIndex(1);
  Press(Centre(4));
  EXPECT_EQ(table().ListIndex(), -1);
  EXPECT_TRUE(table().CC->isVisible());
  Move(Centre(4) + 3);
  EXPECT_FALSE(table().CC->isVisible());
  EXPECT_EQ(table().CurrentRow, -1);
  EXPECT_TRUE(table().SelectedCells.empty());
  EXPECT_EQ(table().Cell(1, 2), "2.00");
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  Release(Centre(4) + 3);
}

TEST_F(ColumnDrag, TheOpenHandShowsOverTheFieldHeadings) {
  OpenLettered(2);
  const int height = header().height();
  struct {
    QPoint at;
    Qt::CursorShape shape;
  } const cases[] = {
      {{Centre(3), height / 2}, Qt::OpenHandCursor}, {{Centre(3), 1}, Qt::ArrowCursor},
      {{Centre(3), 2}, Qt::OpenHandCursor},          {{Centre(0), height / 2}, Qt::ArrowCursor},
      {{Centre(1), height - 1}, Qt::OpenHandCursor},
  };
  for (const auto& c : cases) {
    QTest::mouseMove(headings(), c.at);
    EXPECT_EQ(table().HeadingCursor(), c.shape) << c.at.x() << "," << c.at.y();
  }
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(headings(), &leave);
  EXPECT_EQ(table().HeadingCursor(), Qt::ArrowCursor);
}
