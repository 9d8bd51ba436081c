// An edit changes only what the user edited. A session exactly as a file holds it,
// with values the table shows inexactly or not at all (percent bytes between two
// whole percents, list values without a name), is edited as a user would; after
// the edit every byte but the edited ones is the file's, and after Undo all are.
#include "grid/CustomCell.h"
#include "grid/GridFixture.h"
#include "mainwindow/TimeControl.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <functional>

namespace {
// Three version-2 segments. Percent bytes 1, 2, 4, 5, 127 and 254 show as 0%, 1%,
// 2%, 2%, 50% and 100%, which read back as 0, 3, 6, 6, 128 and 255; waveforms 6, 7,
// 9 and 10 and colour sets 17 and 40 have no name and show empty.
const QByteArray kSegments[] = {
    Words({0, 1000, 20000, 21000, 0x0102, 0x027F, 0xFE01, 0x0907, 0x0102, 0x0205, 0x2802, 0x0401}),
    Words({4550, 500, 10000, 10500, 0x0201, 0x7F7F, 0x0202, 0x0009, 0x0601, 0x0101, 0x1102, 0x0204}),
    Words({1234, 777, 30000, 31000, 0x0405, 0x0102, 0x0102, 0x0201, 0x0A02, 0x0204, 0x2802, 0x0202}),
};

// A session of these segments (by index) as a rebuild lays it out: count and
// length follow the segments; version 1 keeps the first 14 bytes of each.
QByteArray SessionOf(std::vector<QByteArray> segments, unsigned version = 2) {
  unsigned total = 0;
  QByteArray body;
  for (QByteArray& seg : segments) {
    total += quint8(seg[0]) | quint8(seg[1]) << 8;
    body += version == 2 ? seg.leftJustified(24, '\0', true) : seg.left(14);
  }
  return Words({unsigned(segments.size()), 7, total / 100, version, 2, 0}) + body;
}
QByteArray TheFile() { return SessionOf({kSegments[0], kSegments[1], kSegments[2]}); }

QByteArray WithWord(QByteArray bytes, int word, unsigned value) {
  bytes[2 * word] = char(value & 0xFF);
  bytes[2 * word + 1] = char(value >> 8);
  return bytes;
}

class StoredValues : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    Open(WriteFile("made-elsewhere.osn", TheFile()));
    ASSERT_EQ(table().ListCount(), 3);
  }
  void TearDown() override {
    if (SegWindow* w = SegWindow::Existing()) delete w;
    QLocale::setDefault(QLocale::c());
    GridTest::TearDown();
  }
  int Column(int field) { return table().FindColByField(field); }
  // The session now, and after Undo the file's bytes again.
  void ExpectBytesThenUndo(const QByteArray& expected) {
    EXPECT_EQ(Differences(Globals::CurSession->Raw, expected), "");
    EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
    MainWindow::MenuItem("EditUndo")->trigger();
    EXPECT_EQ(Differences(Globals::CurSession->Raw, TheFile()), "");
  }
};
}  // namespace

TEST_F(StoredValues, AnEditChangesOnlyTheFieldEdited) {
  // The beat of segment 2 becomes 7.25 (word 1 of segment 2 at byte 12 + 48 + 2).
  const QByteArray edited = WithWord(TheFile(), 6 + 24 + 1, 725);
  const struct Case {
    const char* how;
    std::function<void()> edit;
  } cases[] = {
      {"in-cell editor",
       [&] {
         QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellCentre(2, Column(Beat)));
         QTest::keyClicks(table().CC->SpinTextField(), "7.25");
         QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
       }},
      {"detail window",
       [&] {
         SegWindow::OpenOnRow(2, *window);
         SegWindow::Instance().SpinBeat()->SpinText()->setText("7.25");
         SegWindow::Instance().close();
       }},
      {"paste of the row's own texts with another beat",
       [&] {
         QStringList line;
         for (const QString& text : table().TableModel().Row(2)) line << text;
         line[Column(Beat)] = "7.25";
         QApplication::clipboard()->setText(line.join('\t'));
         table().SetListIndex(2);
         window->EditPaste_Action();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.edit();
    ExpectBytesThenUndo(edited);
  }
}

TEST_F(StoredValues, RowsMovedCopiedOrRelaidKeepTheBytesTheyCameFrom) {
  const QByteArray& s0 = kSegments[0];
  const QByteArray& s1 = kSegments[1];
  const QByteArray& s2 = kSegments[2];
  const struct Case {
    const char* how;
    std::function<void()> edit;
    QByteArray expected;
  } cases[] = {
      {"row 2 dragged above row 1", [&] { table().SetListIndex(2); DragRows(2, 1); }, SessionOf({s0, s2, s1})},
      {"row 1 copied to the end", [&] { table().SetListIndex(1); DragRows(1, 3, Qt::ControlModifier); },
       SessionOf({s0, s1, s2, s1})},
      {"a row added", [&] { QTest::mouseClick(window->AddButton(), Qt::LeftButton); }, SessionOf({s0, s1, s2, s2})},
      {"row 1 deleted",
       [&] {
         table().SetListIndex(1);
         QTest::mouseClick(window->ClearButton(), Qt::LeftButton);
       },
       SessionOf({s0, s2})},
      {"version 1 chosen",
       [&] {
         window->OSNVerPopup()->setCurrentIndex(0);
         emit window->OSNVerPopup()->activated(0);
       },
       SessionOf({s0, s1, s2}, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.edit();
    ExpectBytesThenUndo(c.expected);
  }
}

TEST_F(StoredValues, ASplitCarriesTheBytesOfTheRowsItCameFrom) {
  table().SetListIndex(2);
  QTest::mouseClick(window->SplitButton(), Qt::LeftButton);
  const osnSession& s = *Globals::CurSession;
  ASSERT_EQ(s.Header->Value(0), 4);
  const auto segment = [&s](int n) { return s.Raw.mid(12 + 24 * n, 24); };
  EXPECT_EQ(segment(0), kSegments[0]);
  EXPECT_EQ(segment(1), kSegments[1]);
  // The split row keeps all but its time, which both halves share.
  EXPECT_EQ(Differences(segment(3), WithWord(kSegments[2], 0, 617)), "");
  EXPECT_EQ(s.Segments[2].Value(SegTime), 617);
  // The names the first half repeats from the row above are that row's values,
  // unnamed ones included.
  for (quint8 k : {SWave, SModWave, LModWave, SegCS}) EXPECT_EQ(s.Segments[2].Value(k), s.Segments[1].Value(k)) << int(k);
  MainWindow::MenuItem("EditUndo")->trigger();
  EXPECT_EQ(Differences(Globals::CurSession->Raw, TheFile()), "");
}

TEST_F(StoredValues, ScalingTheLengthChangesOnlyTheTimes) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QLineEdit* seconds = window->SessTime()->SecText();
  QTest::mouseClick(seconds, Qt::LeftButton, {}, QPoint(8, seconds->height() / 2));
  QCoreApplication::processEvents();
  QTest::keyClick(seconds, Qt::Key_Up);
  const QByteArray& now = Globals::CurSession->Raw;
  ASSERT_EQ(now.size(), TheFile().size());
  // The length word (bytes 4 and 5) and the times of segments 1 and 2.
  for (qsizetype i = 0; i < now.size(); ++i) {
    if (i != 4 && i != 5 && i != 36 && i != 37 && i != 60 && i != 61) {
      EXPECT_EQ(now[i], TheFile()[i]) << i;
    }
  }
  EXPECT_EQ(Globals::CurSession->Header->Value(2), 58);
}

TEST_F(StoredValues, ANewDecimalSeparatorIsShownBeforeAnythingReadsTheTexts) {
  // The user's number settings change to a decimal comma, the system telling the
  // program or not; then a phase of segment 2 is set to 40% (word 4 of segment 2:
  // PhaseL 102, PhaseS 5). The times of the other rows stay, and show the comma.
  const QByteArray edited = WithWord(TheFile(), 6 + 24 + 4, 0x6605);
  for (bool told : {true, false}) {
    SCOPED_TRACE(told ? "told" : "not told");
    QLocale::setDefault(QLocale(QLocale::German));
    if (told) {
      QEvent change(QEvent::LocaleChange);
      QApplication::sendEvent(qApp, &change);
      EXPECT_EQ(table().Cell(1, Column(SegTime)), "45,50");
      EXPECT_EQ(table().Cell(2, Column(Beat)), "7,77");
    }
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellCentre(2, Column(PhaseL)));
    QTest::keyClicks(table().CC->SpinTextField(), "40");
    QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
    EXPECT_EQ(table().Cell(1, Column(SegTime)), "45,50");
    EXPECT_EQ(table().Cell(2, Column(SegTime)), "12,34");
    EXPECT_EQ(table().Cell(2, Column(PhaseL)), "40%");
    EXPECT_EQ(Differences(Globals::CurSession->Raw, edited), "");
    // A cell opened and left as it was changes nothing.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellCentre(1, Column(SegTime)));
    QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
    EXPECT_EQ(Differences(Globals::CurSession->Raw, edited), "");
    table().CC->Cancel();
    QLocale::setDefault(QLocale::c());
    QEvent back(QEvent::LocaleChange);
    QApplication::sendEvent(qApp, &back);
    MainWindow::MenuItem("EditUndo")->trigger();
    EXPECT_EQ(Differences(Globals::CurSession->Raw, TheFile()), "");
  }
}
