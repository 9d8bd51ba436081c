#include "grid/SessionTableModel.h"
#include "session/ValueText.h"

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

// What the table knows of its texts holds for one source and separator, and goes
// with a row's change of text and with every change of rows or columns.
TEST(SessionTableModel, KnownFieldsAreForgottenWithTheTexts) {
  SessionTableModel m;
  m.ReplaceAll({Texts({"0", "1.00"}), Texts({"1", "2.00"})});
  const auto source = std::make_shared<int>(1), other = std::make_shared<int>(2);
  m.SetAllFieldsKnown(source, u'.', 0xFu);
  EXPECT_EQ(m.KnownFields(0, source, u'.'), 0xFu);
  EXPECT_EQ(m.KnownFields(0, other, u'.'), 0u);
  EXPECT_EQ(m.KnownFields(0, source, u','), 0u);
  EXPECT_EQ(m.KnownFields(2, source, u'.'), 0u);
  m.SetCell(1, 1, "2.00");  // the same text: nothing forgotten
  EXPECT_EQ(m.KnownFields(1, source, u'.'), 0xFu);
  m.SetCell(1, 1, "2.5");
  EXPECT_EQ(m.KnownFields(1, source, u'.'), 0u);
  EXPECT_EQ(m.KnownFields(0, source, u'.'), 0xFu);
  for (auto change : std::vector<std::function<void()>>{[&] { m.SwapColumns(1, 2); }, [&] { m.MoveRows({1}, 0); },
                                                         [&] { m.InsertRow(0, {}); }, [&] { m.RemoveRows(0, 1); }}) {
    m.SetAllFieldsKnown(source, u'.', 0xFu);
    change();
    EXPECT_EQ(m.KnownFields(0, source, u'.'), 0u);
  }
  m.SetKnownFields(source, u'.', {1u});  // one entry for two rows: not taken
  EXPECT_EQ(m.KnownFields(0, source, u'.'), 0u);
}
