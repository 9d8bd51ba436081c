/*
 * Checks osnSession::SplitSegment on the table of a FakeView filled from ExampleV2, which is held
 * in Globals::CurSession. SplitSegment splits a row in two; Update then turns the rows back into
 * segments, and Undo restores the earlier image. The suite runs twice, the second time with some
 * field columns swapped. Cell and Fields therefore address cells by field through ColumnOfField,
 * and results must not depend on screen order. The static UndoBuffer is cleared before and after
 * each test, since it outlives sessions.
 */
#include "FakeView.h"
#include "SessionBytes.h"
#include "session/Globals.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
class Split : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    osnSession::UndoBuffer.clear();
    // The second run shows the fields in another screen order.
    if (GetParam()) {
      std::swap(view.fieldOfColumn[2], view.fieldOfColumn[9]);
      std::swap(view.fieldOfColumn[11], view.fieldOfColumn[19]);
      std::swap(view.fieldOfColumn[1], view.fieldOfColumn[15]);
    }
    Globals::CurSession = std::make_shared<osnSession>(ExampleV2());
    Globals::CurSession->FilePath = "/tmp/x.osn";
    view.FillTable(*Globals::CurSession);
    view.ChoicesFrom(*Globals::CurSession);
  }
  void TearDown() override {
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
  }
  QString& Cell(int row, int field) { return view.rows[size_t(row)][view.ColumnOfField(field)]; }
  QStringList Fields(int row) {
    QStringList out;
    for (int f = 0; f < 20; ++f) out << Cell(row, f);
    return out;
  }
  FakeView view;
};
}  // namespace

TEST_P(Split, HalvesTheTimeAveragesNumbersAndRepeatsNamesFromAbove) {
  const QStringList above = Fields(0), before = Fields(1);
  // Row 1 becomes two rows. The first gets half the time and, for number and percent fields, the
  // mean with row 0; list names come from row 0.
  Globals::CurSession->SplitSegment(1, view);
  ASSERT_EQ(view.rows.size(), 3u);
  EXPECT_EQ(Fields(0), above);
  EXPECT_EQ(view.rows[1][0], "");  // numbered by the rebuild
  // Above: 30.00 10.00 200.00 210.00 0% 50% 100% 50% 80% 60% SawUp Square Sine 50% 100% 25% 7 100% 50% 0%
  // Split: 45.50  5.00 100.00 105.00 50% 0% 50% 50% 50% 50% ...                  0%   0%    16 50%  0% 20%
  const QStringList first = {"22.75", "7.50", "150.00", "157.50", "25%", "25%", "75%", "50%", "65%", "55%",
                             "Saw Up", "Square", "Sine", "50%", "50%", "13%", "7. R/B - LR", "75%", "25%", "10%"};
  // For example, SegTime 45.50 / 2 = 22.75, Beat (10.00 + 5.00) / 2 = 7.50, SModPW (25% + 0%) / 2
  // = 12.5 shown as 13%, and Red (100% + 50%) / 2 = 75%.
  EXPECT_EQ(Fields(1), first);
  // The second new row is the old row with only its time halved.
  QStringList second = before;
  second[0] = "22.75";
  EXPECT_EQ(Fields(2), second);

  // One rebuild makes the three rows three segments; undo brings back two.
  osnSession::Update(view);
  const SessionPtr s = Globals::CurSession;
  ASSERT_EQ(s->Header->Value(0), 3);
  EXPECT_EQ(s->Segments[1].Value(SegTime), 2275);
  EXPECT_EQ(s->Segments[2].Value(SegTime), 2275);
  EXPECT_EQ(s->Segments[1].ValAsString(SModPW), "13%");
  EXPECT_EQ(s->Header->Value(2), 45);
  // Update pushed one undo entry, and Undo from it restores the original bytes and two rows.
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  osnSession::Undo(view);
  EXPECT_EQ(Globals::CurSession->Raw, ExampleV2());
  EXPECT_EQ(view.rows.size(), 2u);
}

TEST_P(Split, WorkedValues) {
  Cell(0, Beat) = "10.00";
  Cell(1, Beat) = "12.50";
  Cell(0, Bright) = "40%";
  Cell(1, Bright) = "60%";
  Cell(1, SegTime) = "10.01";
  Globals::CurSession->SplitSegment(1, view);
  // (10.00 + 12.50) / 2 = 11.25 and (40% + 60%) / 2 = 50%.
  EXPECT_EQ(Cell(1, Beat), "11.25");
  EXPECT_EQ(Cell(1, Bright), "50%");
  // An odd hundredth: both halves carry one identical text.
  EXPECT_EQ(Cell(1, SegTime), "5.01");
  EXPECT_EQ(Cell(2, SegTime), "5.01");
  // Row 2 keeps row 1's own Beat and Bright.
  EXPECT_EQ(Cell(2, Beat), "12.50");
  EXPECT_EQ(Cell(2, Bright), "60%");
}

TEST_P(Split, RowsWithoutARowAboveOrOutsideTheTableAreLeftAlone) {
  const std::vector<QStringList> rows = view.rows;
  // Row 0 has no row above, and -1, 2 and 2^40 lie outside the two-row table; none of them changes
  // a text.
  for (qint64 a : {qint64{0}, qint64{-1}, qint64{2}, qint64{1} << 40}) {
    Globals::CurSession->SplitSegment(a, view);
    EXPECT_EQ(view.rows, rows) << a;
  }
}

INSTANTIATE_TEST_SUITE_P(ColumnOrders, Split, ::testing::Values(false, true));
