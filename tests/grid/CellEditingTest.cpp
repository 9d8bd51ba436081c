// Editing the session table as a user does: clicks on the grid's viewport, keys
// into the in-cell editor, and what the session, the window and the grid show.
#include "grid/CustomCell.h"
#include "mainwindow/WindowFixture.h"
#include "platform/Beep.h"
#include "platform/DebugLog.h"
#include "session/SessionBytes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {
// A session of n segments, row 0's time already 0, so that only the edits of a
// test change bytes. Segment i: time (i+1).00 s except row 0, beat 5.00, pitches
// 200.00/210.00, phases 0%/50%, depths 100%/50%, bright 80%, volume 60%; in
// version 2 also waves Sine/Square/Triangle and colour mode 2 (SegCS shown).
QByteArray Session(int n, unsigned version) {
  QByteArray img = Words({unsigned(n), 7, 0, version, version == 2 ? 2u : 0u, 0});
  unsigned total = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned time = i == 0 ? 0 : 100u * unsigned(i + 1);
    total += time;
    img += Words({time, 500, 20000, 21000, 0x0080, 0xFF80, 0xCC99});
    if (version == 2) img += Words({0x0001, 0x0280, 0x8080, 0x07FF, 0x8033});
  }
  img[4] = char((total / 100) & 0xFF);
  img[5] = char((total / 100) >> 8);
  return img;
}
QByteArray SessionV1(int n) { return Session(n, 1); }
QByteArray SessionV2(int n) { return Session(n, 2); }

QByteArray SetWord(QByteArray img, int word, unsigned v) {
  img[2 * word] = char(v & 0xFF);
  img[2 * word + 1] = char(v >> 8);
  return img;
}

class CellEditing : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    previousBeep = Platform::SetBeepHook([this] { ++beeps; });
  }
  void TearDown() override {
    Platform::SetBeepHook(previousBeep);
    WindowTest::TearDown();
  }
  CustomCell& cc() { return *table().CC; }
  QLineEdit* field() { return cc().SpinTextField(); }
  QPoint Centre(int row, int column) { return table().visualRect(table().model()->index(row, column)).center(); }
  void Click(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(table().viewport(), Qt::LeftButton, mods, Centre(row, column));
  }
  // Keys go where the editor has put the focus: the text field, or the editor itself.
  QWidget* keyTarget() { return cc().CellType == ListColumn ? static_cast<QWidget*>(&cc()) : field(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(keyTarget(), key, mods); }
  void Type(const QString& text) { QTest::keyClicks(field(), text); }
  QPoint Editing() const { return {window->SessionTable()->CurrentRow, window->SessionTable()->CurrentColumn}; }
  QByteArray Raw() const { return Globals::CurSession->Raw; }

  int beeps = 0;
  Platform::BeepHook previousBeep;
};
}  // namespace

TEST_F(CellEditing, ClickTypeReturnRebuildsTheSessionAndMarksTheWindow) {
  Open(WriteFile("a.osn", SessionV1(3)));
  QStringList log;
  Platform::SetLogSink([&log](const QString& l) { log << l; });
  Click(1, 2);
  Platform::SetLogSink({});
  EXPECT_EQ(log, QStringList({"Cell (1,2) Clicked, Value = 5.00"}));
  ASSERT_TRUE(cc().isVisible());
  EXPECT_EQ(Editing(), QPoint(1, 2));
  EXPECT_EQ(field()->text(), "5.00");
  EXPECT_EQ(field()->selectedText(), "5.00");
  EXPECT_EQ(window->focusWidget(), field());
  EXPECT_TRUE(cc().SpinUpDownArrows()->isVisible());
  EXPECT_FALSE(cc().DropDown()->isVisible());
  EXPECT_EQ(cc().Max(), Currency::FromHundredths(65535));
  EXPECT_EQ(cc().Fmt(), "0.00");
  EXPECT_EQ(table().ListIndex(), -1);

  Type("12.5");
  EXPECT_EQ(field()->text(), "12.5");
  Key(Qt::Key_Return);
  // Segment 1's beat (word 6 + 7 + 1) holds 12.50 s; nothing else changed.
  EXPECT_EQ(Raw(), SetWord(SessionV1(3), 14, 1250));
  EXPECT_EQ(table().Cell(1, 2), "12.50");
  EXPECT_TRUE(table().ShowDiffs);
  EXPECT_EQ(window->windowTitle(), "Lumacraft - a.osn *");
  EXPECT_EQ(MainWindow::MenuItem("EditUndo")->text(), "&Undo (1)");
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  // Return moved to the next row, same column.
  EXPECT_EQ(Editing(), QPoint(2, 2));
  EXPECT_EQ(field()->text(), "5.00");

  // The unchanged text commits nothing; a plain click on column 0 commits and
  // leaves the click to the row selection.
  Key(Qt::Key_Return);
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  Type("7");
  Click(0, 0);
  EXPECT_EQ(table().Cell(2, 2), "7.00");
  EXPECT_EQ(osnSession::UndoBuffer.size(), 2u);
  EXPECT_EQ(Editing(), QPoint(-1, -1));
  EXPECT_FALSE(cc().isVisible());
  EXPECT_EQ(table().ListIndex(), 0);
}

TEST_F(CellEditing, TabAndReturnMoveAlongShownColumnsAndRowsAndStopAtTheEnds) {
  QByteArray img = ExampleV2();  // colour mode 3: SegCS (column 17) hidden, RGB shown
  Open(WriteFile("v2.osn", SetWord(img, 6, 0)));
  ASSERT_EQ(table().WidthActual(17), 0);
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QPoint to;
  } steps[] = {
      {Qt::Key_Tab, Qt::NoModifier, {1, 18}},         // passes the hidden SegCS column
      {Qt::Key_Backtab, Qt::ShiftModifier, {1, 16}},  // and back over it
      {Qt::Key_Tab, Qt::NoModifier, {1, 18}},         {Qt::Key_Tab, Qt::NoModifier, {1, 19}},
      {Qt::Key_Tab, Qt::NoModifier, {1, 20}},         {Qt::Key_Tab, Qt::NoModifier, {1, 20}},  // last column
      {Qt::Key_Return, Qt::NoModifier, {1, 20}},                                                 // last row
      {Qt::Key_Return, Qt::ShiftModifier, {0, 20}},   {Qt::Key_Return, Qt::ShiftModifier, {0, 20}},  // row 0
      {Qt::Key_Return, Qt::NoModifier, {1, 20}},
  };
  Click(1, 16);
  for (const Step& s : steps) {
    Key(s.key, s.mods);
    EXPECT_EQ(Editing(), s.to) << s.key;
    EXPECT_TRUE(cc().isVisible());
    EXPECT_EQ(window->focusWidget(), field());
  }
  Click(1, 3);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Editing(), QPoint(1, 2));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Editing(), QPoint(1, 1));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);  // never the segment-number column
  EXPECT_EQ(Editing(), QPoint(1, 1));
  // Every move committed nothing, since no text changed.
  EXPECT_TRUE(osnSession::UndoBuffer.empty());

  // The list face has the focus on the editor itself; Tab works there too.
  Click(1, 11);
  EXPECT_EQ(window->focusWidget(), &cc());
  Key(Qt::Key_Tab);
  EXPECT_EQ(Editing(), QPoint(1, 12));
}

TEST_F(CellEditing, EscBringsBackTheCellAndDropsTheSelection) {
  Open(WriteFile("a.osn", SessionV1(4)));
  Click(1, 2);
  table().ShowDiffs = true;
  Click(3, 2, Qt::ControlModifier);
  ASSERT_TRUE(table().IsCellSelected(3, 2));
  Type("99");
  Key(Qt::Key_Escape);
  EXPECT_EQ(field()->text(), "5.00");
  EXPECT_EQ(field()->selectedText(), "5.00");
  EXPECT_TRUE(table().SelectedCells.empty());
  EXPECT_FALSE(table().ShowDiffs);
  EXPECT_TRUE(cc().isVisible());
  EXPECT_EQ(Editing(), QPoint(1, 2));
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
}

TEST_F(CellEditing, ArrowsStepTheValueAndTheCommitClamps) {
  struct Case {
    int column;
    const char* typed;
    std::vector<Qt::Key> keys;
    const char* shown;      // in the field after the keys
    const char* committed;  // in the cell after Return
  } cases[] = {
      {2, "655", {Qt::Key_Up}, "656.00", "655.35"},                   // passes Max by less than a step
      {2, "655.35", {Qt::Key_Up}, "655.35", "655.35"},                // up at Max stays at Max
      {2, "0", {Qt::Key_Down}, "0.00", "0.00"},                       // down at 0 stays at 0
      {2, "0.5", {Qt::Key_Down}, "-0.50", "0.00"},                    // below 0 until the commit
      {3, "1.25", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}, "2.25", "2.25"},
      {5, "99", {Qt::Key_Up, Qt::Key_Up}, "100%", "100%"},            // percent column, Max 100
      {6, "120", {}, "120", "100%"},
      {6, "7", {Qt::Key_Down}, "6%", "6%"},
  };
  Open(WriteFile("a.osn", SessionV2(3)));
  for (const Case& c : cases) {
    Click(1, c.column);
    Type(c.typed);
    for (Qt::Key k : c.keys) Key(k);
    EXPECT_EQ(field()->text(), c.shown) << c.column << " " << c.typed;
    Key(Qt::Key_Return);
    EXPECT_EQ(table().Cell(1, c.column), c.committed) << c.column << " " << c.typed;
  }
  EXPECT_EQ(cc().Fmt(), "0\\%");
  EXPECT_EQ(cc().Max(), Currency::FromInt(100));

  // The arrow buttons step like the keys and leave the focus in the field.
  Click(1, 2);
  auto* up = cc().SpinUpDownArrows()->findChild<QToolButton*>("Up");
  auto* down = cc().SpinUpDownArrows()->findChild<QToolButton*>("Down");
  QTest::mouseClick(up, Qt::LeftButton);
  QTest::mouseClick(up, Qt::LeftButton);
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_EQ(field()->text(), "1.00");
  EXPECT_EQ(window->focusWidget(), field()) << window->focusWidget()->objectName().toStdString();

  // A list cell steps through the names and stops at both ends.
  Click(1, 11);  // SWave: Sine
  QComboBox* list = cc().DropDown();
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(field()->isVisible());
  EXPECT_EQ(list->count(), osnSegment::WFNames.size());
  EXPECT_EQ(list->currentText(), "Sine");
  Key(Qt::Key_Up);
  EXPECT_EQ(list->currentIndex(), 0);
  for (int i = 0; i < 10; ++i) Key(Qt::Key_Down);
  EXPECT_EQ(list->currentText(), "P. Noise");
  Key(Qt::Key_Up);
  Key(Qt::Key_Return);
  EXPECT_EQ(table().Cell(1, 11), "Saw Down");
  EXPECT_EQ(Globals::CurSession->Segments[1].Value(SWave), 4);
}

TEST_F(CellEditing, ShiftAndCtrlClicksSetOneValueInManyCellsWithOneUndoStep) {
  Open(WriteFile("a.osn", SessionV1(6)));
  Click(1, 3);
  Click(3, 3, Qt::ShiftModifier);
  Click(5, 3, Qt::ControlModifier);
  std::vector<QPoint> selected;
  for (const SelectedCell& c : table().SelectedCells) selected.push_back({c.row, c.column});
  EXPECT_EQ(selected, (std::vector<QPoint>{{1, 3}, {2, 3}, {3, 3}, {5, 3}}));
  EXPECT_TRUE(table().IsCellSelected(2, 3));
  EXPECT_FALSE(table().IsCellSelected(4, 3));
  EXPECT_EQ(beeps, 0);

  // Clicks that cannot join: another column, the anchor row. Each beeps and adds nothing.
  Click(4, 2, Qt::ControlModifier);
  Click(1, 3, Qt::ControlModifier);
  Click(4, 4, Qt::ShiftModifier);
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(table().SelectedCells.size(), 4u);
  EXPECT_EQ(Editing(), QPoint(1, 3));
  EXPECT_EQ(window->focusWidget(), field());

  // The anchor already holds 200.00: every selected cell takes it all the same.
  Type("200");
  Key(Qt::Key_Return);
  for (int row : {1, 2, 3, 5}) EXPECT_EQ(table().Cell(row, 3), "200.00") << row;
  EXPECT_EQ(table().Cell(4, 3), "200.00");  // it held it before
  for (int row = 1; row < 6; ++row) EXPECT_EQ(Globals::CurSession->Segments[size_t(row)].Value(PitchL), 20000);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());  // no byte changed, so no undo step

  Click(1, 3);
  Click(3, 3, Qt::ShiftModifier);
  Click(5, 3, Qt::ControlModifier);
  Type("300");
  Key(Qt::Key_Return);
  for (int row : {1, 2, 3, 5}) EXPECT_EQ(Globals::CurSession->Segments[size_t(row)].Value(PitchL), 30000) << row;
  EXPECT_EQ(Globals::CurSession->Segments[4].Value(PitchL), 20000);
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  EXPECT_TRUE(table().SelectedCells.empty());

  // Modifier clicks while nothing is edited act as plain clicks.
  Key(Qt::Key_Escape);
  table().CC->Cancel();
  Click(2, 4, Qt::ControlModifier);
  EXPECT_EQ(Editing(), QPoint(2, 4));
  EXPECT_TRUE(table().SelectedCells.empty());
}

TEST_F(CellEditing, AManyCellValueLeavesTheCellsThatAlreadyShowItAlone) {
  // S Phse (field 5, the low byte of segment word 4) stores 127, 128 and 0 in
  // rows 1-3: the first two both show 50%.
  QByteArray img = SessionV1(4);
  for (int row = 1; row <= 3; ++row) img[2 * (6 + 7 * row + 4)] = char(row == 1 ? 0x7F : row == 2 ? 0x80 : 0x00);
  Open(WriteFile("a.osn", img));
  const int column = table().FindColByField(PhaseS);
  ASSERT_EQ(table().Cell(1, column), "50%");
  ASSERT_EQ(table().Cell(2, column), "50%");
  Click(1, column);
  Click(3, column, Qt::ShiftModifier);
  Type("50");
  Key(Qt::Key_Return);
  const osnSession& s = *Globals::CurSession;
  EXPECT_EQ(s.Segments[1].Value(PhaseS), 127);
  EXPECT_EQ(s.Segments[2].Value(PhaseS), 128);
  EXPECT_EQ(s.Segments[3].ValAsString(PhaseS), "50%");
  EXPECT_EQ(table().Cell(3, column), "50%");
}

TEST_F(CellEditing, ThreeEditsAndThreeUndosGiveBackTheOriginalBytes) {
  const QByteArray original = SessionV1(3);
  Open(WriteFile("a.osn", original));
  const struct {
    int row, column;
    const char* text;
  } edits[] = {{1, 2, "1.5"}, {2, 4, "300"}, {1, 9, "10"}};
  for (const auto& e : edits) {
    Click(e.row, e.column);
    Type(e.text);
    Key(Qt::Key_Return);
  }
  EXPECT_EQ(osnSession::UndoBuffer.size(), 3u);
  EXPECT_NE(Raw(), original);
  for (int left : {2, 1, 0}) {
    window->EditUndo_Action();
    EXPECT_EQ(osnSession::UndoBuffer.size(), size_t(left));
    EXPECT_EQ(MainWindow::MenuItem("EditUndo")->text(), "&Undo (" + QString::number(left) + ")");
    EXPECT_EQ(window->ContentsChanged(), left > 0);
  }
  EXPECT_EQ(Raw(), original);
  EXPECT_EQ(table().Cell(1, 2), "5.00");
  EXPECT_EQ(window->windowTitle(), "Lumacraft - a.osn");
  EXPECT_FALSE(cc().isVisible());
}

TEST_F(CellEditing, RowZerosTimeFollowsTheTimeFieldWhereverItsColumnIs) {
  Open(WriteFile("a.osn", SessionV1(3)));
  Click(0, 1);
  EXPECT_EQ(Editing(), QPoint(-1, -1));
  EXPECT_EQ(table().ListIndex(), -1);
  Click(0, 2);
  EXPECT_EQ(Editing(), QPoint(0, 2));

  // Time and beat change places, as a column drag leaves them.
  table().CC->Cancel();
  std::swap(table().ColumnSettings[1], table().ColumnSettings[2]);
  for (int c : {1, 2}) table().ColumnSettings[size_t(c)].UpdateColumn(table(), c);
  table().FillTable(*Globals::CurSession);
  ASSERT_EQ(table().Cell(0, 2), "0.00");
  Click(0, 1);
  EXPECT_EQ(Editing(), QPoint(0, 1));
  EXPECT_EQ(field()->text(), "5.00");
  Click(0, 2);
  EXPECT_EQ(Editing(), QPoint(-1, -1));
  Click(1, 2);
  EXPECT_EQ(Editing(), QPoint(1, 2));
  EXPECT_EQ(field()->text(), "2.00");
}

TEST_F(CellEditing, TheEditorLiesOverItsCellAndFollowsScrolling) {
  Open(WriteFile("a.osn", SessionV1(60)));
  CustomListBox& t = table();
  const int rowHeight = t.rowHeight(0);
  ASSERT_EQ(rowHeight, 20);
  // Heading rows between 9 and 28 pixels put the probe above a row in the row before it.
  ASSERT_GT(t.HeaderHeight(), 8);
  ASSERT_LT(t.HeaderHeight(), 28);

  Click(3, 2);
  EXPECT_EQ(cc().geometry(), QRect(35 + 65, 3 * rowHeight - 2, 54 + 13, 22));
  EXPECT_EQ(field()->geometry(), QRect(0, 0, 54, 22));
  EXPECT_EQ(cc().SpinUpDownArrows()->geometry(), QRect(52, -1, 18, 22));

  // Opening a cell in the first visible row scrolls up by one row; in the last, down by one.
  t.SetScrollPosition(10);
  Click(10, 2);
  EXPECT_EQ(t.ScrollPosition(), 9);
  EXPECT_EQ(cc().y(), rowHeight - 2);
  const int lastVisible = t.rowAt(t.viewport()->height() - 1);
  Click(lastVisible, 2);
  EXPECT_EQ(t.ScrollPosition(), 10);

  // A scroll that takes the row out of view hides the editor without ending the
  // edit; scrolling back shows it with what was typed. The first visible row is
  // in view: its editor stays, its frame two pixels above the row clipped.
  Click(12, 2);
  Type("42");
  t.SetScrollPosition(12);
  EXPECT_TRUE(cc().isVisible());
  EXPECT_EQ(cc().y(), -2);
  t.SetScrollPosition(13);  // the edited row is now above the first visible row
  EXPECT_FALSE(cc().isVisible());
  EXPECT_EQ(Editing(), QPoint(12, 2));
  t.SetScrollPosition(11);
  EXPECT_TRUE(cc().isVisible());
  EXPECT_EQ(field()->text(), "42");
  EXPECT_EQ(cc().y(), rowHeight - 2);

  // A plain click commits what the hidden editor holds, like any other edit.
  t.SetScrollPosition(30);
  EXPECT_FALSE(cc().isVisible());
  Click(35, 3);
  EXPECT_EQ(t.Cell(12, 2), "42.00");
  EXPECT_EQ(Globals::CurSession->Segments[12].Value(Beat), 4200);
  EXPECT_EQ(Editing(), QPoint(35, 3));

  // The first row's editor, which no scroll can bring below the top, shows again
  // once the grid is back at the top.
  Key(Qt::Key_Escape);
  t.SetScrollPosition(0);
  Click(0, 3);
  Type("7");
  t.SetScrollPosition(1);
  EXPECT_FALSE(cc().isVisible());
  t.SetScrollPosition(0);
  EXPECT_TRUE(cc().isVisible());
  EXPECT_EQ(field()->text(), "7");

  // A hidden column shifts the editor left by its width.
  Key(Qt::Key_Escape);
  t.SetWidthActual(1, 0);
  Click(5, 2);
  EXPECT_EQ(cc().x(), 35);
}

// A list editor opened on a value without a name has no entry chosen. However it
// is committed (Return, Tab, a plain click on another cell, or Edit > Paste, which
// commits first), it writes nothing: not its own cell, nor the cells selected with
// it, which keep what they store; every cell shows the text of what it stores.
TEST_F(CellEditing, AListEditorWithNoEntryChosenWritesNothing) {
  // SModWave (the low byte of segment word 7): 200 in segment 0, which has no
  // name and shows blank; Saw Up (3) in segment 7; Square (1) in the others.
  const QByteArray img = SetWord(SetWord(SessionV2(8), 6 + 7, 0x00C8), 6 + 7 * 12 + 7, 0x0003);
  const std::pair<const char*, std::function<void()>> commits[] = {
      {"Return", [&] { Key(Qt::Key_Return); }},
      {"Tab", [&] { Key(Qt::Key_Tab); }},
      {"a click on another cell", [&] { Click(4, 2); }},
      {"Edit > Paste of row 3's own texts",
       [&] {
         QStringList texts;
         for (const QString& text : table().TableModel().Row(3)) texts << text;
         QApplication::clipboard()->setText(texts.join('\t'));
         table().SetListIndex(3);
         window->EnableItems();
         MainWindow::MenuItem("EditPaste")->trigger();
       }},
  };
  for (const auto& [how, commit] : commits) {
    SCOPED_TRACE(how);
    Open(WriteFile("a.osn", img));
    const int column = table().FindColByField(SModWave);
    ASSERT_EQ(table().Cell(0, column), "");
    ASSERT_EQ(table().Cell(7, column), "Saw Up");
    Click(0, column);
    ASSERT_TRUE(cc().DropDown()->isVisible());
    EXPECT_EQ(cc().DropDown()->currentIndex(), -1);
    Click(7, column, Qt::ControlModifier);
    Click(5, column, Qt::ControlModifier);
    ASSERT_EQ(table().SelectedCells.size(), 2u);
    commit();
    EXPECT_EQ(Differences(Raw(), img), "");
    EXPECT_TRUE(osnSession::UndoBuffer.empty());
    EXPECT_FALSE(window->ContentsChanged());
    for (int row = 0; row < table().ListCount(); ++row) {
      const quint16 stored = Globals::CurSession->Segments[size_t(row)].Value(SModWave);
      EXPECT_EQ(table().Cell(row, column).toStdString(), osnSegment::TextOf(SModWave, stored).toStdString()) << row;
    }
    table().CC->Cancel();
  }
}

TEST_F(CellEditing, TheListFaceReachesIntoTheNextColumn) {
  Open(WriteFile("a.osn", SessionV2(4)));
  Click(3, 11);
  // Column 11 lies where the designed widths place it (further right where the
  // face in use is not monospaced and the columns before it grew).
  const int left = table().columnViewportPosition(11), width = table().columnWidth(11);
  if (QFontInfo(table().font()).fixedPitch()) {
    EXPECT_EQ(left, 35 + 65 + 5 * 54 + 2 * 70 + 2 * 54);
  }
  EXPECT_EQ(cc().geometry(), QRect(left, 58, width + 18, 22));
  EXPECT_EQ(cc().DropDown()->geometry(), QRect(0, 0, width + 18, 21));
  Click(3, 17);  // SegCS: the colour-set names, the stored value chosen
  EXPECT_EQ(cc().DropDown()->count(), osnSegment::CSNames.size());
  EXPECT_EQ(cc().DropDown()->currentText(), "7. R/B - LR");
  // A numeric cell after a list cell shows only the numeric face.
  Click(3, 16);
  EXPECT_FALSE(cc().DropDown()->isVisible());
  EXPECT_TRUE(field()->isVisible());
  EXPECT_EQ(field()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(CellEditing, HorizontalScrollingMovesAndHidesTheEditor) {
  Open(WriteFile("v2.osn", SessionV2(3)));
  window->resize(651, window->height());
  CustomListBox& t = table();
  const int viewWidth = t.viewport()->width();
  ASSERT_GT(t.horizontalScrollBar()->maximum(), 200);
  Click(1, 2);
  ASSERT_EQ(cc().x(), 100);
  // Its left edge reaching the grid's left edge hides it.
  t.SetScrollPositionX(100);
  EXPECT_FALSE(cc().isVisible());
  t.SetScrollPositionX(99);
  EXPECT_TRUE(cc().isVisible());
  EXPECT_EQ(cc().x(), 1);
  t.SetScrollPositionX(0);

  // The first column whose right neighbour is cut off: opening it scrolls right by its width.
  int c = 2;
  while (t.columnViewportPosition(c + 1) + t.columnWidth(c + 1) + 10 < viewWidth) ++c;
  const int left = t.columnViewportPosition(c);
  Click(1, c);
  EXPECT_EQ(t.ScrollPositionX(), t.WidthActual(c));
  EXPECT_EQ(cc().x(), left - t.WidthActual(c));
  EXPECT_TRUE(cc().isVisible());
  // Its right edge coming within ten pixels of the grid's right edge hides it.
  const int rightEdge = left + cc().width();
  t.SetScrollPositionX(rightEdge - (viewWidth - 10));
  EXPECT_FALSE(cc().isVisible());
  t.SetScrollPositionX(rightEdge - (viewWidth - 11));
  EXPECT_TRUE(cc().isVisible());
}

TEST_F(CellEditing, EachOpeningUsesTheGridsTextSize) {
  Open(WriteFile("a.osn", SessionV2(3)));
  Click(1, 2);
  EXPECT_EQ(field()->font().pixelSize(), 12);
  table().SetTextSize(16);
  EXPECT_EQ(field()->font().pixelSize(), 16);  // an open editor follows at once
  Click(1, 3);
  EXPECT_EQ(field()->font().pixelSize(), 16);
  Click(1, 11);
  EXPECT_EQ(cc().DropDown()->font().pixelSize(), 16);
}

TEST_F(CellEditing, ADoubleClickReportsTheSelectedRow) {
  Open(WriteFile("a.osn", SessionV1(4)));
  QSignalSpy spy(&table(), &CustomListBox::DoubleClickedRow);
  Click(2, 0);
  QTest::mouseDClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, Centre(2, 0));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.last().at(0).toInt(), 2);
  EXPECT_EQ(table().ListIndex(), 2);
}
