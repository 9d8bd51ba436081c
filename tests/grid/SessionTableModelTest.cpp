#include "grid/SessionTableModel.h"
#include "session/ValueText.h"
#include "session/osnSession.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {
SessionTableModel::RowTexts Texts(std::initializer_list<const char*> texts) {
  SessionTableModel::RowTexts row;
  size_t c = 0;
  for (const char* t : texts) row[c++] = t;
  return row;
}

QStringList Column(const SessionTableModel& m, int column) {
  QStringList out;
  for (int r = 0; r < m.rowCount(); ++r) out << m.Cell(r, column);
  return out;
}
}  // namespace

// Texts written into cells read back through every way rows and columns move,
// equal texts are kept once, and a text read from one cell can be written into
// another.
TEST(SessionTableModel, WrittenTextsSurviveRowAndColumnMoves) {
  SessionTableModel m;
  m.ReplaceAll({Texts({"0", "1.00", "50%"}), Texts({"1", "2.00", "50%"}), Texts({"2", "3.00", "7%"})});
  EXPECT_EQ(Column(m, 1), QStringList({"1.00", "2.00", "3.00"}));
  EXPECT_EQ(m.Cell(0, 2).constData(), m.Cell(1, 2).constData());  // one kept "50%"
  m.SetCell(2, 1, m.Cell(0, 1));
  m.SetCell(0, 1, "9.99");
  EXPECT_EQ(Column(m, 1), QStringList({"9.99", "2.00", "1.00"}));
  m.SwapColumns(1, 2);
  EXPECT_EQ(Column(m, 1), QStringList({"50%", "50%", "7%"}));
  EXPECT_EQ(m.MoveRows({2}, 0), 0);
  EXPECT_EQ(Column(m, 0), QStringList({"2", "0", "1"}));
  m.InsertRow(1, Texts({"x", "y"}));
  m.RemoveRows(3, 1);
  EXPECT_EQ(Column(m, 0), QStringList({"2", "x", "0"}));
  const SessionTableModel::RowTexts row = m.Row(1);
  EXPECT_EQ(row[1], "y");
  EXPECT_TRUE(row[20].isEmpty());
  EXPECT_TRUE(m.Cell(5, 0).isEmpty());
  EXPECT_TRUE(m.Cell(0, 21).isEmpty());
}

// A fill with shared texts shows them; cells left null read empty, and texts
// written afterwards sit beside them.
TEST(SessionTableModel, SharedFillReadsTheSharedTexts) {
  SessionTableModel m;
  m.ReplaceAll({Texts({"old"})});
  std::vector<SessionTableModel::TableRow> rows(2);
  for (int r = 0; r < 2; ++r) {
    rows[size_t(r)].cells[0] = &ValueText::SharedWhole(quint16(r));
    rows[size_t(r)].cells[1] = &ValueText::SharedPercent(255);
  }
  m.ReplaceAllShared(std::move(rows), nullptr);
  EXPECT_EQ(Column(m, 0), QStringList({"0", "1"}));
  EXPECT_EQ(Column(m, 1), QStringList({"100%", "100%"}));
  EXPECT_TRUE(m.Cell(1, 2).isEmpty());
  m.SetCell(1, 1, "5%");
  EXPECT_EQ(Column(m, 1), QStringList({"100%", "5%"}));
  EXPECT_EQ(ValueText::SharedPercent(255), "100%");  // the shared text itself is untouched
}

// What a row carries (the segment of the session it was filled from, and the
// columns written since) goes with the row when it moves and with a copy of it,
// the written marks go with their texts, and it holds for that session only.
TEST(SessionTableModel, RowsTakeWhatTheyCarryAlong) {
  SessionTableModel m;
  const auto filled = std::make_shared<osnSession>(), rebuilt = std::make_shared<osnSession>();
  auto carries = [&m](const SessionPtr& s) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
      const SessionView::RowSource source = m.Source(r, s);
      out << QString("%1:%2").arg(source.segment).arg(source.writtenColumns, 0, 16);
    }
    return out.join(' ');
  };
  m.ReplaceAllShared(std::vector<SessionTableModel::TableRow>(3), filled);
  EXPECT_EQ(carries(filled), "0:0 1:0 2:0");
  EXPECT_EQ(carries(rebuilt), "-1:0 -1:0 -1:0");
  m.SetCell(1, 2, "");  // the text it has: nothing written
  m.SetCell(1, 2, "25%");
  m.ShowSharedCells(2, {&ValueText::SharedWhole(2), &ValueText::SharedHundredths(300)});  // shown, not written
  EXPECT_EQ(carries(filled), "0:0 1:4 2:0");
  m.SwapColumns(2, 5);
  EXPECT_EQ(carries(filled), "0:0 1:20 2:0");
  EXPECT_EQ(m.MoveRows({1}, 3), 2);
  m.InsertRow(0, m.Row(2), m.Carried(2));
  EXPECT_EQ(carries(filled), "1:20 0:0 2:0 1:20");
  EXPECT_EQ(m.Cell(0, 5), "25%");
  m.RemoveRows(1, 2);
  m.InsertRow(1, Texts({"new"}));
  EXPECT_EQ(carries(filled), "1:20 -1:0 1:20");
  m.NoteRebuilt(rebuilt);
  EXPECT_EQ(carries(rebuilt), "0:0 1:0 2:0");
  EXPECT_EQ(carries(filled), "-1:0 -1:0 -1:0");
  m.ReplaceAll({Texts({"0"})});
  EXPECT_EQ(carries(rebuilt), "-1:0");
}
