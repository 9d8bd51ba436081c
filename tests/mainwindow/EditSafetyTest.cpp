// Edits never lose, invent or hide data: a field whose column was dragged away
// keeps its value, the count never passes 65,535, unknown layouts are only
// viewed, each document has its own undo history, and pasted rows show what
// the session stores.
#include "grid/CustomCell.h"
#include "grid/GridFixture.h"
#include "mainwindow/TimeControl.h"
#include "platform/Beep.h"
#include "platform/Resources.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
QByteArray WithWord(QByteArray img, int word, unsigned value) {
  img[2 * word] = char(value & 0xFF);
  img[2 * word + 1] = char(value >> 8);
  return img;
}

// A version-1 session of n segments of 0.01 s each.
QByteArray ManySegments(int n) {
  QByteArray img = Words({unsigned(n), 7, 0, 1, 0, 0});
  const QByteArray segment = Words({1, 500, 20000, 21000, 0x8080, 0x8080, 0x8080});
  img.reserve(img.size() + n * segment.size());
  for (int i = 0; i < n; ++i) img += segment;
  return img;
}

class EditSafety : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    previousBeep = Platform::SetBeepHook([this] { ++beeps; });
  }
  void TearDown() override {
    Platform::SetBeepHook(previousBeep);
    GridTest::TearDown();
  }
  static QAction* item(const char* name) { return MainWindow::MenuItem(name); }
  // Types text into the cell's editor and commits it with Return.
  void Commit(int row, int column, const QString& text) {
    table().StartEditingCell(row, column);
    ASSERT_TRUE(table().CC->isVisible());
    table().CC->SpinTextField()->setText(text);
    QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
  }
  // Every field cell of a row shows what the session stores for its field.
  void ExpectRowShowsTheSession(int row) {
    const osnSegment& seg = Globals::CurSession->Segments[size_t(row)];
    for (int c = 1; c < int(table().ColumnSettings.size()); ++c) {
      const int field = table().ColumnSettings[size_t(c)].Field;
      EXPECT_EQ(table().Cell(row, c), seg.ValAsString(quint8(field))) << "row " << row << " column " << c;
    }
  }

  // The field each shown column holds, from column 0 on.
  std::vector<int> Fields() {
    std::vector<int> out;
    for (int c = 0; c < table().ColumnCount(); ++c) out.push_back(table().ColumnSettings[size_t(c)].Field);
    return out;
  }

  int beeps = 0;
  Platform::BeepHook previousBeep;
};
}  // namespace

TEST_F(EditSafety, EachVersionShowsItsFieldsInTheDraggedOrder) {
  OpenLettered(3);
  // "SndWF" (field 10) dragged left past "Vol" ... "L Phse", column by column.
  QTest::mousePress(headings(), Qt::LeftButton, Qt::NoModifier, Heading(Centre(11)));
  for (int c = 10; c >= 5; --c) QTest::mouseMove(headings(), Heading(Centre(c) - 2));
  QTest::mouseRelease(headings(), Qt::LeftButton, Qt::NoModifier, Heading(Centre(5) - 2));
  ASSERT_EQ(Fields(), std::vector<int>({-1, 0, 1, 2, 3, SWave, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

  // A version-1 session shows its ten fields, each in a column of its own.
  const QByteArray v1 = Words({3, 7, 1, 1, 0, 0, 0, 100, 20000, 21000, 0x8040, 0xFF00, 0x3399,  //
                               50, 200, 20100, 21100, 0x4080, 0x00FF, 0x9933,                     //
                               70, 300, 20200, 21200, 0x0102, 0x0304, 0x0506});
  Open(WriteFile("v1.osn", v1));
  ASSERT_EQ(table().ColumnCount(), 11);
  EXPECT_EQ(Fields(), std::vector<int>({-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (int c = 1; c < 11; ++c) {
    EXPECT_GT(table().WidthActual(c), 0) << c;
    EXPECT_EQ(table().Heading(c), table().ColumnSettings[size_t(c)].Heading);
  }
  EXPECT_EQ(table().FindColByField(SWave), -1);
  for (int row = 0; row < 3; ++row) ExpectRowShowsTheSession(row);

  // "Vol" dragged onto "Beat" in one quick move.
  QTest::mousePress(headings(), Qt::LeftButton, Qt::NoModifier, Heading(Centre(10)));
  QTest::mouseMove(headings(), Heading(Centre(2) - 2));
  QTest::mouseRelease(headings(), Qt::LeftButton, Qt::NoModifier, Heading(Centre(2) - 2));
  ASSERT_EQ(Fields(), std::vector<int>({-1, 0, 9, 2, 3, 4, 5, 6, 7, 8, 1}));
  Commit(1, 10, "7.00");
  EXPECT_EQ(Globals::CurSession->Segments[1].Value(Beat), 700);
  ExpectRowShowsTheSession(1);

  // Back in version 2 every field is shown again, SndWF where it was dragged to;
  // the fields version 2 adds are 0.
  QComboBox* version = window->OSNVerPopup();
  version->setCurrentIndex(1);
  emit version->activated(1);
  ASSERT_EQ(Globals::CurSession->Header->Value(osnHeader::FormatVersion), 2);
  EXPECT_EQ(Fields(), std::vector<int>({-1, 0, 9, 2, 3, SWave, 4, 5, 6, 7, 8, 1, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  const osnSession& s = *Globals::CurSession;
  for (int row = 0; row < 3; ++row) {
    for (quint8 k = 10; k < 20; ++k) EXPECT_EQ(s.Segments[size_t(row)].Value(k), 0) << row << " " << int(k);
    ExpectRowShowsTheSession(row);
  }
}

TEST_F(EditSafety, NoCommandMakesMoreThan65535Segments) {
  Open(WriteFile("full.osn", ManySegments(osnSession::MaxSegments)));
  ASSERT_EQ(table().ListCount(), 65535);
  const QByteArray raw = Globals::CurSession->Raw;

  // Add: a beep, one explanation, nothing added.
  table().SetListIndex(3);
  ASSERT_TRUE(window->AddButton()->isEnabled());
  QTest::mouseClick(window->AddButton(), Qt::LeftButton);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(dialogs.messages, QStringList(CustomListBox::SegmentLimitMessage));
  item("EditAdd")->trigger();
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(dialogs.messages.size(), 1);  // said once
  // Split: every selected row would add one.
  table().SetListIndex(3);
  QTest::mouseClick(window->SplitButton(), Qt::LeftButton);
  EXPECT_EQ(beeps, 3);
  // A copying drop of two rows.
  table().SetListIndex(1);
  table().SetSelected(2, true);
  DragRows(1, 0, Qt::ControlModifier);
  EXPECT_EQ(beeps, 4);
  EXPECT_EQ(table().ListCount(), 65535);
  EXPECT_EQ(Globals::CurSession->Raw, raw);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_EQ(dialogs.messages.size(), 1);

  // With room for one, a split of one row is made and a split of two is not.
  table().SetListIndex(5);
  window->ClearRows();
  ASSERT_EQ(Globals::CurSession->Header->Value(0), 65534);
  table().SetListIndex(3);
  table().SetSelected(4, true);
  QTest::mouseClick(window->SplitButton(), Qt::LeftButton);
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(table().ListCount(), 65534);
  table().SetListIndex(3);
  QTest::mouseClick(window->SplitButton(), Qt::LeftButton);
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(table().ListCount(), 65535);
  EXPECT_EQ(Globals::CurSession->Header->Value(0), 65535);
}

TEST_F(EditSafety, SessionsWithoutAKnownLayoutAreOnlyViewed) {
  struct Case {
    const char* what;
    QByteArray image;
    int rows;
    const char* reason;
  } cases[] = {
      {"format version 3", WithWord(ExampleV2(), 3, 3), 2, "format version 3"},
      {"first segment word 0", WithWord(ExampleV2(), 1, 0), 2, "(first segment word 0)"},
      // Segment 0 would begin at the count word, or at the colour-set word.
      {"first segment word 1", WithWord(ExampleV2(), 1, 1), 2, "begin inside the header (first segment word 1)"},
      {"first segment word 6", WithWord(ExampleV2(), 1, 6), 2, "begin inside the header (first segment word 6)"},
      {"an empty file", QByteArray(), 0, "The file is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    Open(WriteFile("view.osn", c.image));
    const SessionPtr shown = Globals::CurSession;
    ASSERT_EQ(table().ListCount(), c.rows);
    // Told once, on opening.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], shown->ViewOnlyReason());
    EXPECT_TRUE(dialogs.messages[0].startsWith("This session is shown for viewing only"));
    EXPECT_TRUE(dialogs.messages[0].contains(c.reason)) << dialogs.messages[0].toStdString();

    table().SetListIndex(c.rows - 1);
    window->EnableItems();
    for (const char* name : {"EditAdd", "EditPaste", "EditClear"}) EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_TRUE(item("FileSave")->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{window->AddButton(), window->ClearButton(), window->SplitButton(),
                                                      window->OSNVerPopup(), window->CCMPopup(), window->GCSPopup(),
                                                      window->SessTime()})
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Neither a click on a cell nor the commands behind the disabled items change anything.
    if (c.rows > 0) {
      QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(1, 0));
      table().StartEditingCell(1, 1);
      EXPECT_FALSE(table().CC->isVisible());
      QApplication::clipboard()->setText("1\t5.00\t6.00\t7.00");
      table().SetListIndex(1);
      window->EditPaste_Action();
      window->AddRows();
      window->SplitButton_Action();
      window->ClearRows();
    }
    EXPECT_EQ(table().ListCount(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(table().Cell(1, 0), "1");
    }
    EXPECT_EQ(Globals::CurSession, shown);
    EXPECT_EQ(shown->Raw, c.image);
    EXPECT_TRUE(osnSession::UndoBuffer.empty());
    EXPECT_EQ(dialogs.messages.size(), 1);
  }
  // A session that can be laid out is editable again, and nothing is said.
  dialogs.messages.clear();
  Open(WriteFile("v2.osn", ExampleV2()));
  EXPECT_TRUE(item("EditAdd")->isEnabled());
  EXPECT_TRUE(window->OSNVerPopup()->isEnabled());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(EditSafety, WordsThePopupsHaveNoRowForSurviveAnEdit) {
  // Version 0, colour mode 7 and colour set 40: the pop-ups show no selection.
  struct Case {
    QByteArray image;
    unsigned version, ccm, gcs;
  } cases[] = {
      {WithWord(ExampleV1(), 3, 0), 0, 0, 0},
      {WithWord(WithWord(ExampleV2(), 4, 7), 5, 40), 2, 7, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Open(WriteFile("odd.osn", c.image));
    EXPECT_EQ(window->OSNVerPopup()->currentIndex(), c.version == 0 ? -1 : 1);
    Commit(1, 2, "7.00");
    const osnHeader& h = *Globals::CurSession->Header;
    EXPECT_EQ(Globals::CurSession->Segments[1].Value(Beat), 700);
    EXPECT_EQ(h.Value(3), c.version);
    EXPECT_EQ(h.Value(4), c.ccm);
    EXPECT_EQ(h.Value(5), c.gcs);
    EXPECT_EQ(Globals::CurSession->Raw.size(), c.image.size());
  }
}

TEST_F(EditSafety, OpeningOrCreatingStartsItsOwnUndoHistory) {
  const QString path = WriteFile("a.osn", ExampleV1());
  Open(path);
  Commit(1, 2, "7.00");
  Commit(1, 3, "250.00");
  ASSERT_EQ(osnSession::UndoBuffer.size(), 2u);
  ASSERT_TRUE(table().ShowDiffs);
  dialogs.savePaths.push_back(path);
  item("FileSave")->trigger();

  item("FileNew")->trigger();
  ASSERT_EQ(Globals::CurSession->FilePath, Platform::ResourcePath("new.osn"));
  const QByteArray fresh = Globals::CurSession->Raw;
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_FALSE(table().ShowDiffs);
  window->EnableItems();
  EXPECT_EQ(item("EditUndo")->text(), "&Undo (0)");
  EXPECT_FALSE(item("EditUndo")->isEnabled());
  // Undo has nothing of the other document to bring back.
  item("EditUndo")->trigger();
  EXPECT_EQ(Globals::CurSession->FilePath, Platform::ResourcePath("new.osn"));
  EXPECT_EQ(Globals::CurSession->Raw, fresh);

  // The same for a file opened over an edited one.
  Commit(0, 3, "100.00");
  ASSERT_FALSE(osnSession::UndoBuffer.empty());
  Open(path);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_FALSE(table().ShowDiffs);
}

TEST_F(EditSafety, PastedRowsShowWhatTheSessionStores) {
  Open(WriteFile("p.osn", ExampleV2()));
  // Texts the session refuses or reads otherwise: an empty beat, a pitch out of
  // range, a word for a number, a percent out of range, an empty pulse width, an unknown name.
  QStringList line = {"1", "5.00", "", "999.99", "abc", "999%", "50%"};
  while (line.size() < 21) line << "";
  line[11] = "Wobble";  // sound waveform
  line[15] = "";        // sound pulse width
  QApplication::clipboard()->setText(line.join('\t'));
  table().SetListIndex(1);
  ASSERT_TRUE(window->EditPaste_Action());
  ExpectRowShowsTheSession(0);
  ExpectRowShowsTheSession(1);
  EXPECT_EQ(table().Cell(1, 1), "5.00");
  EXPECT_EQ(table().Cell(1, 4), "0.00");  // "abc" stored as 0
  EXPECT_EQ(table().Cell(1, 5), "50%");   // 999% refused: L Phse keeps its 50%
  EXPECT_EQ(table().Cell(1, 3), "100.00");  // 999.99 refused: L Ptch keeps 100.00
  EXPECT_EQ(table().Cell(1, 11), "Sine");
  EXPECT_EQ(table().Selected(1), true);
}
