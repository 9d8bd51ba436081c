// Dragging rows by their segment numbers, with real mouse events: a move, and
// copies with Alt or Ctrl held at the drop, each one undo step.
#include "grid/GridFixture.h"

namespace {
// Adds row selection by clicking segment numbers and a reader for the number column to the grid
// fixture.
class RowDrag : public GridTest {
 protected:
  // The first click, with no modifier, replaces any selection; each later click holds Ctrl to add
  // to it, so {1, 3} leaves exactly rows 1 and 3 selected.
  void SelectRows(std::initializer_list<int> rows) {
    bool first = true;
    for (int r : rows) {
      QTest::mouseClick(table().viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                        CellCentre(r, 0));
      first = false;
    }
  }
  // Reads column 0, the segment numbers, which should stay 0 to n-1 after any move or copy.
  std::string Numbers() {
    QStringList out;
    for (int r = 0; r < table().ListCount(); ++r) out << table().Cell(r, 0);
    return out.join(' ').toStdString();
  }
};

// Builds the text Beats() gives for rows told apart by beat: {1, 3} gives "1.00 3.00".
std::string BeatsOf(std::initializer_list<int> rows) {
  QStringList out;
  for (int r : rows) out << QString::number(r) + ".00";
  return out.join(' ').toStdString();
}
}  // namespace

TEST_F(RowDrag, APlainDragMovesTheRowsAsOneUndoStep) {
  OpenLettered(5);
  SelectRows({1});
  // Set beforehand so the drag is seen to clear it.
  table().ShowDiffs = true;
  // Row 1 (beat 2.00) dropped before row 4 lands at index 3, because taking it out moves the rows
  // below it up one: 1 3 4 2 5, with the moved row current.
  DragRows(1, 4);
  EXPECT_EQ(Beats(), BeatsOf({1, 3, 4, 2, 5}));
  EXPECT_EQ(Numbers(), "0 1 2 3 4");
  EXPECT_EQ(table().ListIndex(), 3);
  EXPECT_FALSE(table().ShowDiffs);
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  EXPECT_EQ(window->windowTitle(), "Lumacraft - lettered.osn *");
  EXPECT_EQ(Globals::CurSession->Segments[3].ValAsString(Beat), "2.00");

  // A row that comes to the top gets the time 0.
  DragRows(3, 0);
  EXPECT_EQ(Beats(), BeatsOf({2, 1, 3, 4, 5}));
  EXPECT_EQ(Globals::CurSession->Segments[0].Value(SegTime), 0);
  EXPECT_EQ(osnSession::UndoBuffer.size(), 2u);

  // One undo per drag brings back the order as opened.
  osnSession::Undo(*window);
  osnSession::Undo(*window);
  EXPECT_EQ(Beats(), BeatsOf({1, 2, 3, 4, 5}));
}

TEST_F(RowDrag, CopyingDropsPutACopyOfEachRowBackAsOneUndoStep) {
  struct {
    std::initializer_list<int> rows;
    int before;
    Qt::KeyboardModifiers modifier;
    std::initializer_list<int> beats;
  } const cases[] = {
      {{1, 2}, 5, Qt::AltModifier, {1, 2, 3, 4, 5, 2, 3}},
      // Drops inside the dragged rows' old places copy the right rows too.
      {{1, 2}, 2, Qt::ControlModifier, {1, 2, 3, 2, 3, 4, 5}},
      {{1, 3}, 2, Qt::AltModifier, {1, 2, 2, 4, 4, 3, 5}},
      {{1, 3}, 0, Qt::ControlModifier, {2, 2, 4, 4, 1, 3, 5}},
  };
  // Each case clears the undo history and reopens the file, so the one expected undo step and the
  // seven rows belong to that drop alone; the header's count word must follow the table to 7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    osnSession::UndoBuffer.clear();
    OpenLettered(5);
    SelectRows(c.rows);
    // The drag starts on the first selected row and carries every selected row with it.
    DragRows(*c.rows.begin(), c.before, c.modifier);
    EXPECT_EQ(Beats(), BeatsOf(c.beats));
    EXPECT_EQ(Numbers(), "0 1 2 3 4 5 6");
    EXPECT_EQ(Globals::CurSession->Header->Value(0), 7);
    EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  }
}

// A press and release with no movement between them must not be taken as a drag or a drop.
TEST_F(RowDrag, APressOnASelectedNumberWithoutADragSelectsThatRowAlone) {
  OpenLettered(4);
  SelectRows({1, 2});
  ASSERT_EQ(table().SelCount(), 2);
  QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(2, 0));
  EXPECT_EQ(table().SelCount(), 1);
  EXPECT_EQ(table().ListIndex(), 2);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
}
