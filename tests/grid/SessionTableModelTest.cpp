#include "grid/SessionTableModel.h"
#include "session/ValueText.h"

#include <gtest/gtest.h>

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
  std::vector<SessionTableModel::SharedRow> rows(2);
  for (int r = 0; r < 2; ++r) {
    rows[size_t(r)].fill(nullptr);
    rows[size_t(r)][0] = &ValueText::SharedWhole(quint16(r));
    rows[size_t(r)][1] = &ValueText::SharedPercent(255);
  }
  m.ReplaceAllShared(std::move(rows));
  EXPECT_EQ(Column(m, 0), QStringList({"0", "1"}));
  EXPECT_EQ(Column(m, 1), QStringList({"100%", "100%"}));
  EXPECT_TRUE(m.Cell(1, 2).isEmpty());
  m.SetCell(1, 1, "5%");
  EXPECT_EQ(Column(m, 1), QStringList({"100%", "5%"}));
  EXPECT_EQ(ValueText::SharedPercent(255), "100%");  // the shared text itself is untouched
}
