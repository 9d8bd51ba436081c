// The detail window left open while the user runs a command of the main window.
// On X the window hears that it lost the focus only after the command has run; the
// tests deliver that loss of the focus after each command, as X does, and compare
// every byte of the session with what the user changed.
#include "SegWindowFixture.h"
#include "grid/CustomCell.h"
#include "mainwindow/TimeControl.h"
#include "platform/Resources.h"
#include "shell/App.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {
QByteArray WithWord(QByteArray img, int word, unsigned value) {
  img[2 * word] = char(value & 0xFF);
  img[2 * word + 1] = char(value >> 8);
  return img;
}

// What a user's pick in a pop-up delivers.
void Choose(QComboBox* popup, int index) {
  popup->setCurrentIndex(index);
  emit popup->activated(index);
}

constexpr int kSegBytes = 24, kFirstSeg = 12;
constexpr int BeatWord(int segment) { return kFirstSeg / 2 + segment * kSegBytes / 2 + 1; }

class DetailWindowOrder : public SegWindowTest {
 protected:
  void SetUp() override {
    SegWindowTest::SetUp();
    // Colour mode 0: the colour set and the red, green and blue columns are hidden,
    // so the window never loads those fields.
    OpenSession(SessionOf(3, 2, 0));
    osnSession::Update(*window);  // times and length as a rebuild lays them out
    osnSession::UndoBuffer.clear();
    osnSession::NoteSaved(*Globals::CurSession);  // and saved so: the file holds these bytes
    window->SetContentsChanged(false);
    file = Globals::CurSession->Raw;
  }
  // A double-click on the row's segment number, as the user opens the window.
  QPointer<SegWindow> OpenWindowOn(int row) {
    const QPoint at = table().visualRect(table().model()->index(row, 0)).center();
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, at);
    SegWindow* w = SegWindow::Existing();
    EXPECT_TRUE(w && w->isVisible() && w->SegNavigator()->Row() == row);
    return w;
  }
  // The window's loss of the focus, delivered after the command, as X delivers it.
  void Deactivate(const QPointer<SegWindow>& w) {
    if (!w) return;
    FocusPassesFrom(w, window);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static QAction* item(const char* name) { return MainWindow::MenuItem(name); }

  QByteArray file;
};
}  // namespace

// The four ways the issue found: each command runs with the window open on row 1,
// untouched or with a beat the user typed in it.
TEST_F(DetailWindowOrder, ACommandAndTheLateLossOfFocusChangeOnlyWhatTheUserChanged) {
  const QByteArray withoutSegment1 =
      WithWord(WithWord(file.left(kFirstSeg), 0, 2), 2, 12) + file.mid(kFirstSeg, kSegBytes) + file.mid(kFirstSeg + 2 * kSegBytes);
  QFile templ(Platform::ResourcePath("new.osn"));
  ASSERT_TRUE(templ.open(QIODevice::ReadOnly));
  const QByteArray newFile = templ.readAll();
  const struct Case {
    const char* name;
    std::function<void()> command;
    QByteArray expectedUntouched;  // the window left as loaded
    QByteArray expectedEdited;     // the user typed beat 7.25 in it
    bool modified;
  } cases[] = {
      // Red, green and blue were hidden when the window loaded: they keep their bytes.
      {"colour mode RGB values per segment", [&] { Choose(window->CCMPopup(), 3); }, WithWord(file, 4, 3),
       WithWord(WithWord(file, 4, 3), BeatWord(1), 725), true},
      {"colour mode colour set per segment", [&] { Choose(window->CCMPopup(), 2); }, WithWord(file, 4, 2),
       WithWord(WithWord(file, 4, 2), BeatWord(1), 725), true},
      {"global colour set", [&] { Choose(window->GCSPopup(), 5); }, WithWord(file, 5, 5),
       WithWord(WithWord(file, 5, 5), BeatWord(1), 725), true},
      {"Edit > Delete of row 1", [&] { item("EditClear")->trigger(); }, withoutSegment1, withoutSegment1, true},
      // New asks about the window's edit (answered No) and opens the template unmodified.
      {"File > New", [&] { item("FileNew")->trigger(); }, newFile, newFile, false},
  };
  for (const Case& c : cases) {
    for (const bool edit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (edit ? ", beat typed in the window" : ", window untouched"));
      Open(WriteFile("s.osn", file));
      dialogs.answers = {Platform::Dialogs::Answer::No};
      dialogs.questions.clear();
      const QPointer<SegWindow> w = OpenWindowOn(1);
      if (edit) w->SpinBeat()->SpinText()->setText("7.25");
      c.command();
      Deactivate(w);
      EXPECT_EQ(Differences(Globals::CurSession->Raw, edit ? c.expectedEdited : c.expectedUntouched), "");
      EXPECT_EQ(window->ContentsChanged(), c.modified);
      EXPECT_EQ(dialogs.questions.size(), edit && !c.modified ? 1 : 0);
      // The window's edit is its own step, before the command's.
      if (c.modified) {
        EXPECT_EQ(osnSession::UndoBuffer.size(), edit ? 2u : 1u);
      }
      EXPECT_FALSE(SegWindow::Existing());
    }
  }
}

TEST_F(DetailWindowOrder, UndoWithTheWindowOpenTakesBackTheLastEdit) {
  // Beat of row 1 set to 20.00 in the table, then the window opened on row 1.
  auto setBeat = [&] {
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {},
                      table().visualRect(table().model()->index(1, table().FindColByField(Beat))).center());
    QTest::keyClicks(table().CC->SpinTextField(), "20.00");
    QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
    table().CC->Cancel();
    ASSERT_EQ(Globals::CurSession->Raw, WithWord(file, BeatWord(1), 2000));
  };
  setBeat();
  QPointer<SegWindow> w = OpenWindowOn(1);
  item("EditUndo")->trigger();
  Deactivate(w);
  EXPECT_EQ(CellOf(1, Beat), "5.01");
  EXPECT_EQ(Differences(Globals::CurSession->Raw, file), "");
  EXPECT_FALSE(window->ContentsChanged());

  // With a pitch typed in the window: that edit is the last one, and Undo takes it
  // back; the beat stays.
  setBeat();
  w = OpenWindowOn(1);
  w->SpinPitchL()->SpinText()->setText("100");
  item("EditUndo")->trigger();
  Deactivate(w);
  EXPECT_EQ(Differences(Globals::CurSession->Raw, WithWord(file, BeatWord(1), 2000)), "");
  EXPECT_EQ(CellOf(1, PitchL), "200.00");
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
}

// The other commands that edit the session: each gives the bytes it gives when the
// user's change was made in the table instead, and the late loss of focus adds none.
TEST_F(DetailWindowOrder, EveryEditingCommandCommitsTheWindowFirst) {
  const struct Case {
    const char* name;
    std::function<void()> command;
  } cases[] = {
      {"Edit > Add", [&] { item("EditAdd")->trigger(); }},
      {"Split", [&] {
         table().SetListIndex(2);
         QTest::mouseClick(window->SplitButton(), Qt::LeftButton);
       }},
      {"Paste",
       [&] {
         QApplication::clipboard()->setText("0\t1.00\t3.00\t4.00");
         table().SetListIndex(2);
         item("EditPaste")->trigger();
       }},
      {"session length one minute up",
       [&] { window->SessTime()->TimeUpDown_Up(); }},
      {"version 1", [&] { Choose(window->OSNVerPopup(), 0); }},
      {"a cell edited", [&] {
         QTest::mouseClick(table().viewport(), Qt::LeftButton, {},
                           table().visualRect(table().model()->index(2, table().FindColByField(PitchR))).center());
         QTest::keyClicks(table().CC->SpinTextField(), "9");
         QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
       }},
      {"row 2 dragged to the top", [&] {
         table().SetListIndex(2);
         const QPoint from = table().visualRect(table().model()->index(2, 0)).center();
         const QPoint to = table().visualRect(table().model()->index(0, 0)).topLeft() + QPoint(5, 3);
         QTest::mousePress(table().viewport(), Qt::LeftButton, {}, from);
         QTest::mouseMove(table().viewport(), (from + to) / 2);
         QTest::mouseMove(table().viewport(), to);
         QTest::mouseRelease(table().viewport(), Qt::LeftButton, {}, to);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same change made in the table, then the command.
    Open(WriteFile("s.osn", file));
    table().StartEditingCell(1, table().FindColByField(Beat));
    table().CC->SpinTextField()->setText("7.25");
    QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
    table().CC->Cancel();
    c.command();
    const QByteArray expected = Globals::CurSession->Raw;
    const size_t steps = osnSession::UndoBuffer.size();
    ASSERT_NE(Differences(expected, file), "");

    Open(WriteFile("s.osn", file));
    const QPointer<SegWindow> w = OpenWindowOn(1);
    w->SpinBeat()->SpinText()->setText("7.25");
    c.command();
    Deactivate(w);
    EXPECT_EQ(Differences(Globals::CurSession->Raw, expected), "");
    EXPECT_EQ(osnSession::UndoBuffer.size(), steps);
    EXPECT_FALSE(SegWindow::Existing());
  }
}

// A commit goes only into the row that still holds the segment the window loaded.
TEST_F(DetailWindowOrder, ACommitAfterTheSessionChangedUnderTheWindowWritesNothing) {
  const QPointer<SegWindow> w = OpenWindowOn(1);
  w->SpinBeat()->SpinText()->setText("7.25");
  // Rows removed behind the window's back, not through a command of the main window.
  table().SetListIndex(0);
  table().TableModel().RemoveRows(0, 1);
  osnSession::CommitEdit(*window, osnSession::Diffs::Hide);
  const QByteArray rebuilt = Globals::CurSession->Raw;
  w->close();
  EXPECT_EQ(Differences(Globals::CurSession->Raw, rebuilt), "");
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
}

// A double-click on a field cell opens the editor on it and the window on the row
// the window stood on; Return in the editor then commits the window's edit first.
TEST_F(DetailWindowOrder, ReturnInAnEditorOpenBesideTheWindowKeepsBothEdits) {
  const QPoint cell = table().visualRect(table().model()->index(2, table().FindColByField(PitchR))).center();
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, cell);
  const QPointer<SegWindow> w = SegWindow::Existing();
  ASSERT_TRUE(w && table().CC->isVisible());
  const int row = w->SegNavigator()->Row();
  w->SpinBeat()->SpinText()->setText("7.25");
  table().CC->SpinTextField()->setText("9");
  QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
  Deactivate(w);
  EXPECT_EQ(Differences(Globals::CurSession->Raw, WithWord(WithWord(file, BeatWord(row), 725), BeatWord(2) + 2, 900)), "");
  EXPECT_EQ(osnSession::UndoBuffer.size(), 2u);
}

// A file opened from the desktop or the device browser replaces the session: the
// window's edit is committed first, so the unsaved-changes question knows of it.
TEST_F(DetailWindowOrder, OpeningAnotherFileAsksAboutTheWindowsEdit) {
  App::Instance()->SetUnsavedChangesQuestion([] { return MainWindow::Instance().CheckNeedSave(); });
  const QString other = WriteFile("other.osn", SessionOf(2, 2, 0));
  QPointer<SegWindow> w = OpenWindowOn(1);
  w->SpinBeat()->SpinText()->setText("7.25");
  dialogs.answers = {FakeDialogs::Answer::Cancel};
  App::Instance()->OpenFromDesktop(other);
  Deactivate(w);
  EXPECT_EQ(dialogs.questions, QStringList({"File Not Saved: File Not Saved!\n\nSave Now?"}));
  EXPECT_EQ(Differences(Globals::CurSession->Raw, WithWord(file, BeatWord(1), 725)), "");
  EXPECT_TRUE(window->ContentsChanged());

  // Answered No: the other file opens, and the late loss of focus writes nothing into it.
  w = OpenWindowOn(1);
  w->SpinBeat()->SpinText()->setText("8.50");
  dialogs.answers = {FakeDialogs::Answer::No};
  App::Instance()->OpenFromDesktop(other);
  Deactivate(w);
  EXPECT_EQ(QFileInfo(QFile::decodeName(Globals::CurSession->FilePath)).fileName(), "other.osn");
  EXPECT_EQ(Differences(Globals::CurSession->Raw, SessionOf(2, 2, 0)), "");
  EXPECT_FALSE(window->ContentsChanged());
  App::Instance()->SetUnsavedChangesQuestion({});
}
