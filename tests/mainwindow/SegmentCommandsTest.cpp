/*
 * Tests the main window's segment commands (paste, add, delete and split) against sessions built
 * in memory, checking table cells, header and segment values, selection and the undo history.
 * SessionOf builds a session image, and the fixture opens it through the window and reads the
 * table row by row. Settled rebuilds the session and clears the undo history, so each test
 * compares against the table as loaded. Most command tests end with one undo that must bring back
 * that table.
 */
#include "../session/SessionBytes.h"
#include "WindowFixture.h"
#include "grid/CustomCell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

namespace {
// A session of n segments; segment i lasts (10 + i) seconds and has beat 5 + i/100.
QByteArray SessionOf(int n, unsigned version = 2, unsigned ccm = 0) {
  // Version 2 segments keep all 12 words of the template below and other versions only the first
  // 7; left counts bytes, so 2 * length keeps two bytes per word.
  const int length = version == 2 ? 12 : 7;
  // The first header word is the segment count, which the tests later read back as
  // Header->Value(0).
  QByteArray img = Words({unsigned(n), 7, 0, version, ccm, 0});
  for (int i = 0; i < n; ++i) {
    // Times and beats are in hundredths, so segment 3 gets 1300 (13.00) and beat 503 (5.03).
    const unsigned time = 1000u + 100u * unsigned(i), beat = 500u + unsigned(i);
    img += Words({time, beat, 20000, 21000, 0x8000, 0x8080, 0x4080, 0x0102, 0x0180, 0x4040, 0x0380, 0x2010})
               .left(2 * length);
  }
  return img;
}

class SegmentCommands : public WindowTest {
 protected:
  void OpenSession(const QByteArray& img) {
    Open(WriteFile("s.osn", img));
    ASSERT_TRUE(Globals::CurSession);
  }
  QStringList Row(int row) {
    QStringList out;
    // Reads every column, hidden ones included, so comparisons also cover columns the colour mode
    // hides.
    for (int c = 0; c < table().ColumnCount(); ++c) out << table().Cell(row, c);
    return out;
  }
  std::vector<QStringList> Rows() {
    std::vector<QStringList> out;
    for (int r = 0; r < table().ListCount(); ++r) out.push_back(Row(r));
    return out;
  }
  std::vector<int> SelectedRows() {
    std::vector<int> out;
    for (int r = 0; r < table().ListCount(); ++r)
      if (table().Selected(r)) out.push_back(r);
    return out;
  }
  void Select(std::initializer_list<int> rows) {
    // An index of -1 clears the selection first, so only the listed rows end up selected.
    table().SetListIndex(-1);
    for (int r : rows) table().SetSelected(r, true);
  }
  void Click(QPushButton* b) {
    // Asserting first makes a disabled button fail the test instead of letting a click silently do
    // nothing.
    ASSERT_TRUE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Undo brings back the table as it was and empties the history.
  void ExpectUndoRestores(const std::vector<QStringList>& before) {
    EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
    EXPECT_EQ(MainWindow::MenuItem("EditUndo")->text(), "&Undo (1)");
    MainWindow::MenuItem("EditUndo")->trigger();
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(osnSession::UndoBuffer.empty());
  }
  // The table after a rebuild of the session as loaded (row 0 starts at 0.00).
  std::vector<QStringList> Settled() {
    // The rebuild itself records nothing that matters here, so clearing the history afterwards
    // makes the next command the only undo entry.
    osnSession::Update(*window);
    osnSession::UndoBuffer.clear();
    return Rows();
  }
};
}  // namespace

TEST_F(SegmentCommands, PasteWritesLinesIntoRowsFromTheSelectedOne) {
  for (const char* eol : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(QString(eol).toUtf8().toHex().toStdString());
    OpenSession(SessionOf(4, 1));
    const auto before = Settled();
    const QString e = eol;
    // Three lines with a closing line end, pasted from row 2 of four: the third is dropped.
    QApplication::clipboard()->setText("7\t12.34\t6.50\t150.00" + e + "8\t20.00\t7.25" + e + "9\t99.00" + e);
    Select({2});
    EXPECT_TRUE(window->EditPaste_Action());
    ASSERT_EQ(table().ListCount(), 4);
    EXPECT_EQ(Row(0), before[0]);
    EXPECT_EQ(Row(1), before[1]);
    // Column 0 is renumbered; fields a line does not give keep their texts.
    EXPECT_EQ(Row(2).mid(0, 5), QStringList({"2", "12.34", "6.50", "150.00", "210.00"}));
    EXPECT_EQ(Row(2).mid(5), before[2].mid(5));
    EXPECT_EQ(Row(3).mid(0, 4), QStringList({"3", "20.00", "7.25", "200.00"}));
    EXPECT_EQ(SelectedRows(), std::vector<int>{2});
    EXPECT_TRUE(table().ShowDiffs);
    const osnSession& s = *Globals::CurSession;
    EXPECT_EQ(s.Header->Value(0), 4);
    EXPECT_EQ(s.Segments[2].Value(SegTime), 1234);
    EXPECT_EQ(s.Segments[3].Value(Beat), 725);
    // The total in header word 2 sums all four times in hundredths: row 0 is 0, row 1 keeps 1100,
    // and the pasted rows add 1234 and 2000, giving 43.
    EXPECT_EQ(s.Header->Value(2), (0 + 1100 + 1234 + 2000) / 100);
    ExpectUndoRestores(before);
  }
}

TEST_F(SegmentCommands, PasteZeroesTheFirstTimeInTheTimeColumnAfterAColumnDrag) {
  OpenSession(SessionOf(2, 1));
  // The beat column now sits first, the time column second.
  std::swap(table().ColumnSettings[1], table().ColumnSettings[2]);
  table().FillTable(*Globals::CurSession);
  // FindColByField follows the dragged layout, so the paste must place the time by field and not
  // by position.
  ASSERT_EQ(table().FindColByField(SegTime), 2);
  QApplication::clipboard()->setText("0\t9.75\t33.00");
  Select({0});
  window->EditPaste_Action();
  EXPECT_EQ(table().Cell(0, 1), "9.75");
  // The line's 33.00 lands in the time column but is replaced with 0.00, because row 0 always
  // starts at time 0.
  EXPECT_EQ(table().Cell(0, 2), "0.00");
  EXPECT_EQ(Globals::CurSession->Segments[0].Value(Beat), 975);
  EXPECT_EQ(Globals::CurSession->Segments[0].Value(SegTime), 0);
  // Without a selected row nothing is pasted.
  table().SetListIndex(-1);
  EXPECT_FALSE(window->EditPaste_Action());
}

TEST_F(SegmentCommands, AddCopiesTheLastRowOrMakesAZeroSegment) {
  OpenSession(SessionOf(2, 2, 2));
  const auto before = Settled();
  Select({0});
  Click(window->AddButton());
  ASSERT_EQ(table().ListCount(), 3);
  // Row 0 is selected, yet the new row copies row 1, the last one, and takes the next number.
  EXPECT_EQ(Row(2).mid(1), Row(1).mid(1));
  EXPECT_EQ(table().Cell(2, 0), "2");
  EXPECT_EQ(SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(Globals::CurSession->Header->Value(0), 3);
  // Rows 1 and 2 each last 11.00 and row 0 starts at 0, so the total is 22.
  EXPECT_EQ(Globals::CurSession->Header->Value(2), (1100 + 1100) / 100);
  ExpectUndoRestores(before);

  // Every row deleted, then a segment added: all its fields are 0.
  Select({0, 1});
  window->ClearRows();
  ASSERT_EQ(table().ListCount(), 0);
  EXPECT_EQ(Globals::CurSession->Header->Value(0), 0);
  osnSession::UndoBuffer.clear();
  EXPECT_TRUE(window->EditAdd_Action());
  ASSERT_EQ(table().ListCount(), 1);
  EXPECT_EQ(Row(0).mid(0, 6), QStringList({"0", "0.00", "0.00", "0.00", "0.00", "0%"}));
  EXPECT_EQ(table().Cell(0, 11), "Sine");
  EXPECT_EQ(table().Cell(0, 17), "N/A");
  EXPECT_EQ(table().Cell(0, 20), "0%");
  const osnSession& s = *Globals::CurSession;
  // The rebuilt image holds the header with count 1, then twelve zero words for the new version 2
  // segment.
  EXPECT_EQ(s.Raw, Words({1, 7, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  // An empty list as the earlier table means undo must remove the added segment and leave no rows.
  ExpectUndoRestores({});
}

TEST_F(SegmentCommands, AddWithoutASessionDoesNothing) {
  window->AddRows();
  EXPECT_EQ(table().ListCount(), 0);
  EXPECT_FALSE(Globals::CurSession);
}

TEST_F(SegmentCommands, DeleteRemovesTheSelectedRowsAndCancelsAnOpenEdit) {
  OpenSession(SessionOf(7));
  const auto before = Settled();
  // The open cell editor sits on row 4, which is not deleted, and the delete must still hide it.
  Select({2, 3, 5});
  table().ShowDiffs = true;
  table().CurrentRow = 4;
  table().CurrentColumn = 1;
  table().CC->show();
  Click(window->ClearButton());
  ASSERT_EQ(table().ListCount(), 4);
  const std::vector<int> kept = {0, 1, 4, 6};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Row(r).mid(1), before[size_t(kept[size_t(r)])].mid(1)) << r;
    EXPECT_EQ(table().Cell(r, 0), QString::number(r));
  }
  EXPECT_TRUE(SelectedRows().empty());
  EXPECT_FALSE(table().ShowDiffs);
  EXPECT_FALSE(table().CC->isVisible());
  EXPECT_EQ(table().CurrentRow, -1);
  EXPECT_EQ(Globals::CurSession->Header->Value(0), 4);
  // With no rows selected after the delete, both the Clear button and the menu item are disabled.
  EXPECT_FALSE(window->ClearButton()->isEnabled());
  EXPECT_FALSE(MainWindow::MenuItem("EditClear")->isEnabled());
  ExpectUndoRestores(before);
}

TEST_F(SegmentCommands, SplitHalvesEverySelectedRowButTheFirst) {
  // Colour mode 0 hides the colour-set and colour columns; they split all the same.
  OpenSession(SessionOf(30, 2, 0));
  const auto before = Settled();
  // Column 18 has zero width in colour mode 0, yet it is still filled and split.
  ASSERT_EQ(table().WidthActual(18), 0);
  table().SetCell(1, 2, "10.00");
  table().SetCell(2, 2, "12.50");
  table().SetCell(1, 9, "40%");
  table().SetCell(2, 9, "60%");
  table().SetCell(1, 18, "41%");
  table().SetCell(2, 18, "60%");
  table().SetCell(1, 17, "3. R/G - LR");
  table().SetCell(2, 1, "10.01");
  const QStringList second = Row(2), third = Row(3);
  Select({2, 3});
  Click(window->SplitButton());
  ASSERT_EQ(table().ListCount(), 32);
  // Row 2 split into rows 2 and 3, row 3 into rows 4 and 5.
  EXPECT_EQ(table().Cell(2, 1), "5.01");
  EXPECT_EQ(table().Cell(3, 1), "5.01");
  // The first half takes the midpoint of its own field and the row above: 10.00 and 12.50 give
  // 11.25, 40% and 60% give 50%, 41% and 60% give 51%, and the text column takes row 1's text.
  EXPECT_EQ(table().Cell(2, 2), "11.25");
  EXPECT_EQ(table().Cell(2, 9), "50%");
  EXPECT_EQ(table().Cell(2, 18), "51%");
  EXPECT_EQ(table().Cell(2, 17), "3. R/G - LR");
  // The second half keeps the split row's own fields from column 2 on.
  EXPECT_EQ(Row(3).mid(2), second.mid(2));
  EXPECT_EQ(table().Cell(4, 1), "6.50");
  EXPECT_EQ(table().Cell(5, 1), "6.50");
  EXPECT_EQ(Row(5).mid(2), third.mid(2));
  EXPECT_EQ(table().Cell(4, 2), "8.77");  // between 12.50 above and 5.03
  // The selection grows to cover both halves of each split row, and the view scrolls so row 2 is
  // at the top.
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(table().rowAt(0), 2);
  EXPECT_TRUE(table().ShowDiffs);
  const osnSession& s = *Globals::CurSession;
  EXPECT_EQ(s.Header->Value(0), 32);
  EXPECT_EQ(s.Segments[2].Value(Red), 131);  // 51% of 255, rounded up
  // Segment 3 is the second half of the old row 2, so it holds 501 hundredths.
  EXPECT_EQ(s.Segments[3].Value(SegTime), 501);
  ExpectUndoRestores(before);
}

TEST_F(SegmentCommands, SplitKeepsASelectedFirstRowUnsplit) {
  OpenSession(SessionOf(6));
  const auto before = Settled();
  Select({0, 4});
  window->SplitButton_Action();
  ASSERT_EQ(table().ListCount(), 7);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 4, 5}));
  // Row 4 lasted 14.00, so each half lasts 7.00, while row 0 is left as one row.
  EXPECT_EQ(table().Cell(4, 1), "7.00");
  ExpectUndoRestores(before);

  // Only row 0 selected: nothing is split, rebuilt or scrolled.
  Select({0});
  const int top = table().rowAt(0);
  window->SplitButton_Action();
  EXPECT_EQ(Rows(), before);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_EQ(table().rowAt(0), top);
  // Nothing selected: nothing happens either.
  table().SetListIndex(-1);
  window->SplitButton_Action();
  EXPECT_EQ(Rows(), before);
}
