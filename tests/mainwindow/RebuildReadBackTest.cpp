// The rebuild leaves a field as the copy holds it only where the table knows its text
// reads back as that value: every rebuild from the window gives the very bytes of a
// rebuild that reads every text (a plain table of the same texts).
#include "../session/FakeView.h"
#include "../session/SessionBytes.h"
#include "WindowFixture.h"
#include "grid/CustomCell.h"
#include "session/ValueText.h"

#include <QComboBox>
#include <QLocale>

namespace {

// ExampleV2 and a third segment whose bytes have no percent text of their own
// (1, 2, 4, 5) and whose list fields name nothing (wave 9, 7, colour set 32).
QByteArray ThreeSegments() {
  QByteArray img = ExampleV2() + Words({100, 200, 300, 400, 0x0102, 0x0405, 0x0207, 0x0101, 0x0907, 0x0402, 0x0501,
                                        0x2004});
  img[0] = 3;
  return img;
}

class RebuildReadBackTest : public WindowTest {
 protected:
  // Rebuilds through the window, then rebuilds the session it replaced from a plain
  // table of the texts the window's table held, and compares the two images.
  void RebuildAndCompare(const char* step) {
    const SessionPtr old = Globals::CurSession;
    FakeView plain;
    for (int c = 0; c < 21; ++c) plain.fieldOfColumn[size_t(c)] = window->FieldOfColumn(c);
    for (int r = 0; r < table().ListCount(); ++r) {
      QStringList row;
      for (const QString& t : table().TableModel().Row(r)) row << t;
      plain.rows.push_back(row);
    }
    for (int w = 0; w < 3; ++w) plain.choices[w] = window->HeaderChoiceIndex(SessionView::HeaderChoice(w));
    const size_t undoDepth = osnSession::UndoBuffer.size();

    osnSession::Update();
    const SessionPtr viaWindow = Globals::CurSession;
    const std::vector<SessionPtr> undo = osnSession::UndoBuffer;

    Globals::CurSession = old;
    osnSession::UndoBuffer.resize(undoDepth);
    osnSession::Update(plain);
    EXPECT_EQ(viaWindow->Raw.toHex(' '), Globals::CurSession->Raw.toHex(' ')) << step;
    for (int r = 0; r < table().ListCount(); ++r)
      for (int c = 0; c < 21; ++c) ASSERT_EQ(table().Cell(r, c), plain.rows[size_t(r)][c]) << step << " " << r << "," << c;
    Globals::CurSession = viaWindow;
    osnSession::UndoBuffer = undo;
  }
};

TEST_F(RebuildReadBackTest, EveryRebuildGivesTheBytesOfReadingEveryText) {
  Open(WriteFile("three.osn", ThreeSegments()));
  ASSERT_EQ(table().ListCount(), 3);
  const QByteArray opened = Globals::CurSession->Raw;
  RebuildAndCompare("first rebuild after open");
  EXPECT_NE(Globals::CurSession->Raw, opened);  // the bytes without a text of their own changed
  // From here on the table knows every field of every row.
  EXPECT_EQ(table().TableModel().KnownFields(2, Globals::CurSession, ValueText::DecimalPoint()), 0xFFFFFu);
  RebuildAndCompare("rebuild without change");

  table().SetCell(2, table().FindColByField(PhaseL), "37%");
  table().SetCell(1, table().FindColByField(SWave), "square");
  table().SetCell(2, table().FindColByField(Beat), "1.005");
  RebuildAndCompare("cells written");

  window->InsertRow(1);
  table().SetCell(1, table().FindColByField(SegTime), "2.50");
  RebuildAndCompare("row inserted");

  table().TableModel().SwapColumns(3, 5);
  std::swap(table().ColumnSettings[3], table().ColumnSettings[5]);
  RebuildAndCompare("columns swapped");

  QLocale::setDefault(QLocale(QLocale::German));
  RebuildAndCompare("another decimal separator");
  QLocale::setDefault(QLocale::c());

  osnSession::Undo();
  RebuildAndCompare("after undo");

  window->OSNVerPopup()->blockSignals(true);
  window->OSNVerPopup()->setCurrentIndex(0);
  window->OSNVerPopup()->blockSignals(false);
  RebuildAndCompare("version 1 chosen");
}

}  // namespace
