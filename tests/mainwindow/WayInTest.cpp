// The main window's one way in. Every command, however the user reaches it (menu
// item, shortcut, button, pop-up, the table's own edits, the session-length step,
// a file opened from the desktop, the close request), meets the detail window and
// the cell editor the same way before it touches the session. Each command runs
// with the detail window open and edited, with a value typed in the cell editor,
// or both, and the window's loss of the focus delivered after the command (as X
// delivers it) or while the command's first dialog is up. What the user then sees
// and what is on disk must be what the same command gives when the user had
// committed those edits in the table first (or had not typed the value at all,
// where the command drops it).
#include "browser/BrowserWindow.h"
#include "grid/CustomCell.h"
#include "grid/GridFixture.h"
#include "mainwindow/TimeControl.h"
#include "platform/FakeLauncher.h"
#include "platform/Resources.h"
#include "segwindow/SegWindowFixture.h"
#include "shell/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <functional>
#include <set>

namespace {
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Choose(QComboBox* popup, int index) {
  popup->setCurrentIndex(index);
  emit popup->activated(index);
}

// What becomes of the value typed in the cell editor: committed before the
// command runs, dropped, or left in the open editor.
// What becomes of a value typed in the cell editor; Discarded: of the detail
// window's change too.
enum class Typed { Kept, Dropped, Left, Discarded };

class WayIn : public SegWindowTest {
 protected:
  void SetUp() override {
    SegWindowTest::SetUp();
    // Colour mode 0, rebuilt and saved: the file holds exactly these bytes.
    OpenSession(SessionOf(3, 2, 0));
    osnSession::Update(*window);
    file = Globals::CurSession->Raw;
    other = WriteFile("other.osn", SessionOf(2, 2, 0));
  }
  void TearDown() override {
    App::Instance()->SetUnsavedChangesQuestion({});
    if (BrowserWindow::Exists()) BrowserWindow::Instance().close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SegWindowTest::TearDown();
  }

  // The detail window on row 1 (as a double-click opens it), 7.25 typed as its
  // beat; null when it did not open.
  QPointer<SegWindow> OpenWithABeatTyped() {
    SegWindow::OpenOnRow(1, *window);
    QPointer<SegWindow> w = SegWindow::Existing();
    if (w) w->SpinBeat()->SpinText()->setText("7.25");
    return w;
  }
  void OpenFile() {
    Open(WriteFile("s.osn", file));
    ASSERT_EQ(Globals::CurSession->Raw, file);
  }
  // The window's loss of the focus, as X delivers it.
  void Deactivate(const QPointer<SegWindow>& w) {
    if (!w) return;
    FocusPassesFrom(w, window);
  }
  QPoint CellOfField(int row, int field) {
    return table().visualRect(table().model()->index(row, table().FindColByField(field))).center();
  }
  // A click on the cell, and text typed into the editor it opens.
  void TypeInCell(int row, int field, const QString& text) {
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellOfField(row, field));
    ASSERT_TRUE(table().CC->isVisible());
    QTest::keyClicks(table().CC->SpinTextField(), text);
  }
  // The same, committed with Return; the editor that Return opens next is closed.
  void CommitInCell(int row, int field, const QString& text) {
    TypeInCell(row, field, text);
    QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
    table().CC->Cancel();
  }
  void Item(const char* name) {
    window->EnableItems();  // as the menu bar does when a menu opens
    MainWindow::MenuItem(name)->trigger();
  }

  // What the user sees and what is on disk, told as differences from the file.
  std::string Outcome() {
    QStringList out;
    const SessionPtr s = Globals::CurSession;
    out << "session: " + (s ? QString::fromStdString(Differences(s->Raw, file)) : "none");
    out << "file name: " + (s ? QFileInfo(QFile::decodeName(s->FilePath)).fileName() : QString());
    const QString saved = dir.filePath("saved.osn");
    out << "saved.osn: " + (QFile::exists(saved) ? QString::fromStdString(Differences(ReadAll(saved), file)) : "none");
    out << "title: " + window->windowTitle();
    out << "modified: " + QString::number(window->ContentsChanged());
    out << "undo steps: " + QString::number(osnSession::UndoBuffer.size());
    out << "questions: " + dialogs.questions.join(" / ");
    out << "messages: " + dialogs.messages.join(" / ");
    out << "save dialogs: " + dialogs.saveRequests.join(" / ");
    out << QString("editor: %1,%2 %3")
               .arg(table().CurrentRow)
               .arg(table().CurrentColumn)
               .arg(table().CurrentRow >= 0 ? table().CC->SpinTextField()->text() : QString());
    out << "detail window: " + QString(SegWindow::Existing() ? "open" : "closed");
    return out.join("\n").toStdString();
  }

  QByteArray file;
  QString other;
};

struct Row {
  const char* command;  // the entry of the window's way in the user reaches
  const char* how;
  Typed typed;
  std::function<void()> run;
  std::function<void()> prepare = {};  // before the user's edits, in both runs
  std::function<void()> cleanup = {};
};
}  // namespace

// One row per command: what it writes, the name and the flag it leaves and the
// question it asks take the window's edit and the typed value along, or drop the
// typed value where the command must.
TEST_F(WayIn, EveryCommandSettlesTheWindowAndTheTypedValueFirst) {
  using A = FakeDialogs::Answer;
  FakeLauncher launcher;
  QTemporaryDir resources;
  const auto answer = [this](std::deque<A> answers, QStringList saves = {}) {
    dialogs.answers = std::move(answers);
    dialogs.savePaths = std::deque<QString>(saves.begin(), saves.end());
  };
  const QString saved = dir.filePath("saved.osn");
  App::Instance()->SetUnsavedChangesQuestion([] { return MainWindow::Instance().CheckNeedSave(); });

  const std::vector<Row> rows = {
      {"FileNew", "File > New, saved when asked", Typed::Kept, [&] { answer({A::Yes}, {saved}); Item("FileNew"); }},
      {"FileOpen", "File > Open, cancelled when asked", Typed::Kept, [&] { answer({A::Cancel}); Item("FileOpen"); }},
      {"FileSave", "File > Save under another name", Typed::Kept, [&] { answer({}, {saved}); Item("FileSave"); }},
      {"FileQuit", "File > Quit, cancelled when asked", Typed::Kept, [&] { answer({A::Cancel}); Item("FileQuit"); }},
      {"CheckNeedSave", "the close box, cancelled when asked", Typed::Kept,
       [&] {
         answer({A::Cancel});
         window->close();
       }},
      {"CheckNeedSave", "a file opened from the desktop, not saved when asked", Typed::Kept,
       [&] {
         answer({A::No});
         App::Instance()->OpenFromDesktop(other);
       }},
      {"EditUndo", "Edit > Undo", Typed::Dropped, [&] { Item("EditUndo"); },
       [&] { CommitInCell(0, Bright, "40"); }},
      {"EditPaste", "Edit > Paste over row 0", Typed::Kept,
       [&] {
         QApplication::clipboard()->setText("0\t0.00\t3.00\t4.00");
         table().SetListIndex(0);
         Item("EditPaste");
       }},
      {"EditClear", "Edit > Delete of row 0", Typed::Dropped,
       [&] {
         table().SetListIndex(0);
         Item("EditClear");
       }},
      {"EditAdd", "Edit > Add Segment", Typed::Dropped, [&] { Item("EditAdd"); }},
      {"ToolsBrowser", "Tools > browser", Typed::Left, [&] { Item("ToolsBrowser"); },
       [&] { Globals::OrivenVols.push_back({resources.filePath("device"), "device", "DEVICE"}); },
       [] {
         if (BrowserWindow::Exists()) BrowserWindow::Instance().close();
         QThreadPool::globalInstance()->waitForDone();
         Globals::OrivenVols.clear();
       }},
      {"ToolsUpdate", "Tools > Update Firmware", Typed::Left, [&] { Item("ToolsUpdate"); },
       [&] {
         QDir().mkpath(resources.filePath("FWUpdaterFolder/Linux 64 bit"));
         QFile(resources.filePath("FWUpdaterFolder/Linux 64 bit/Flashwell")).open(QIODevice::WriteOnly);
         Platform::SetResourceFolder(resources.path());
       },
       [] { Platform::SetResourceFolder(LUMA_RESOURCE_DIR); }},
      {"AddButton", "the + button", Typed::Dropped, [&] { QTest::mouseClick(window->AddButton(), Qt::LeftButton); }},
      {"ClearButton", "the - button on row 0", Typed::Dropped,
       [&] {
         table().SetListIndex(0);
         QTest::mouseClick(window->ClearButton(), Qt::LeftButton);
       }},
      {"SplitButton", "SPLIT of row 1", Typed::Dropped,
       [&] {
         table().SetListIndex(1);
         QTest::mouseClick(window->SplitButton(), Qt::LeftButton);
       }},
      // A rebuild into another colour mode or version closes the editor unread; a
      // global colour set leaves it as it is.
      {"GCSPopup", "global colour set 5", Typed::Left, [&] { Choose(window->GCSPopup(), 5); }},
      {"CCMPopup", "colour mode RGB values per segment", Typed::Dropped, [&] { Choose(window->CCMPopup(), 3); }},
      {"OSNVerPopup", "format version 1", Typed::Dropped, [&] { Choose(window->OSNVerPopup(), 0); }},
      {"SessTime", "session length a minute up", Typed::Kept, [&] { window->SessTime()->TimeUpDown_Up(); }},
      // The repair of a damaged file: its save, and the end of the program.
      {"Repair", "the repair's save under another name", Typed::Discarded,
       [&] {
         answer({}, {saved});
         const osnSessionRepair::Hooks repair = MainWindow::RepairHooks();
         repair.Settle();
         EXPECT_TRUE(repair.Save());
       }},
      {"Repair", "the repair's quit", Typed::Discarded,
       [&] {
         const osnSessionRepair::Hooks repair = MainWindow::RepairHooks();
         repair.Settle();
         repair.Quit(0);
       }},
      {"SessionTable", "a click on another cell", Typed::Kept,
       [&] { QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellOfField(0, Beat)); }},
      {"SessionTable", "row 2 dragged to the top", Typed::Kept, [&] { DragRows(table(), 2, 0); }},
  };

  // Every command the window binds has a row, and every row names one.
  std::set<std::string> bound, tried;
  for (const MainWindow::Command& c : MainWindow::Commands()) bound.insert(c.name);
  for (const Row& r : rows) tried.insert(r.command);
  EXPECT_EQ(tried, bound);

  enum class Late { AfterTheCommand, DuringItsDialog };
  for (const Row& r : rows) {
    for (const int edits : {1, 2, 3}) {  // the window edited, a value typed, both
      const bool inWindow = edits & 1, inEditor = edits & 2;
      for (const Late late : {Late::AfterTheCommand, Late::DuringItsDialog}) {
        SCOPED_TRACE(std::string(r.command) + ", " + r.how + (inWindow ? ", beat 7.25 in the window" : "") +
                     (inEditor ? ", R Ptch 9 typed in the cell editor" : "") +
                     (late == Late::DuringItsDialog ? ", focus lost during its dialog" : ", focus lost after it"));
        const auto run = [&](bool byHand) {
          QFile::remove(saved);
          OpenFile();
          if (r.prepare) r.prepare();
          dialogs.questions.clear();
          dialogs.messages.clear();
          dialogs.saveRequests.clear();
          QPointer<SegWindow> w;
          if (byHand) {
            // The user's edits made in the table, one after the other.
            if (inWindow && r.typed != Typed::Discarded) CommitInCell(1, Beat, "7.25");
            if (inEditor && r.typed == Typed::Kept) CommitInCell(2, PitchR, "9");
            if (inEditor && r.typed == Typed::Left) TypeInCell(2, PitchR, "9");
          } else {
            if (inEditor) TypeInCell(2, PitchR, "9");
            if (inWindow) {
              // The double-click's road; a double-click on a row number would commit the editor.
              w = OpenWithABeatTyped();
              EXPECT_TRUE(w);
            }
          }
          if (late == Late::DuringItsDialog) {
            const auto during = [&w, this] { Deactivate(w); };
            dialogs.onQuestion = dialogs.onOpenFile = dialogs.onSaveFile = during;
          }
          r.run();
          Deactivate(w);
          QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          dialogs.onQuestion = dialogs.onOpenFile = dialogs.onSaveFile = nullptr;
          if (r.cleanup) r.cleanup();
          if (!MainWindow::Exists()) {
            window = &MainWindow::Instance();
            return std::string("the main window closed");
          }
          const std::string outcome = Outcome();
          table().CC->Cancel();
          return outcome;
        };
        const std::string expected = run(true);
        EXPECT_EQ(run(false), expected);
      }
    }
  }
}

// Save writes, names and marks saved the session that is current once its dialog
// is answered, also when the detail window commits while the dialog is up
// (Save reached without the way in).
TEST_F(WayIn, SaveTakesTheSessionCurrentAfterItsDialog) {
  OpenFile();
  QPointer<SegWindow> w = OpenWithABeatTyped();
  ASSERT_TRUE(w);
  const QString saved = dir.filePath("saved.osn");
  dialogs.savePaths = {saved};
  dialogs.onSaveFile = [&w, this] { Deactivate(w); };
  ASSERT_TRUE(window->Save());
  dialogs.onSaveFile = nullptr;
  EXPECT_EQ(Differences(ReadAll(saved), Globals::CurSession->Raw), "");
  QByteArray withBeat = file;
  withBeat[38] = char(725 & 0xFF);
  withBeat[39] = char(725 >> 8);
  EXPECT_EQ(Differences(ReadAll(saved), withBeat), "");
  EXPECT_EQ(window->windowTitle().toStdString(), "Lumacraft - saved.osn");
  EXPECT_FALSE(window->ContentsChanged());
  // The next save offers the new name.
  dialogs.savePaths.clear();
  EXPECT_FALSE(window->Save());
  EXPECT_EQ(dialogs.saveRequests.back().toStdString(), (dir.path() + "|saved.osn|OSN File (*.osn)").toStdString());
}

// Save marks saved only the session it wrote: a detail window that commits while
// the message naming the file is up (Save reached without the way in) leaves the
// window modified, its title marked, and the next question asks.
TEST_F(WayIn, SaveMarksSavedOnlyTheSessionItWrote) {
  OpenFile();
  QPointer<SegWindow> w = OpenWithABeatTyped();
  ASSERT_TRUE(w);
  dialogs.savePaths = {dir.filePath("saved.osn")};
  dialogs.onMessage = [&w, this] { Deactivate(w); };
  ASSERT_TRUE(window->Save());
  dialogs.onMessage = nullptr;
  ASSERT_FALSE(SegWindow::Existing());
  EXPECT_EQ(Differences(ReadAll(dir.filePath("saved.osn")), file), "");
  EXPECT_NE(Differences(Globals::CurSession->Raw, file), "");
  EXPECT_TRUE(window->ContentsChanged());
  EXPECT_EQ(window->windowTitle().toStdString(), "Lumacraft - saved.osn *");
  dialogs.answers = {FakeDialogs::Answer::Cancel};
  EXPECT_TRUE(window->CheckNeedSave());
  EXPECT_EQ(dialogs.questions.size(), 1);
  // Saved again: nothing changes while its message is up, and the window is saved.
  dialogs.savePaths = {FakeDialogs::TakeTheOffer};
  ASSERT_TRUE(window->Save());
  EXPECT_FALSE(window->ContentsChanged());
  EXPECT_EQ(window->windowTitle().toStdString(), "Lumacraft - saved.osn");
}

// A menu item's shortcut reaches its command wherever the focus stands in
// the main window, the cell editor's text field included; keys of items the
// program leaves to the focused field (Copy) stay with it.
TEST_F(WayIn, MenuShortcutsReachTheirCommandsWhereverTheFocusStands) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));

  // Return commits a beat and leaves the editor open on the next row, with the focus.
  OpenFile();
  TypeInCell(1, Beat, "7.25");
  QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), table().CC->SpinTextField());
  ASSERT_EQ(window->windowTitle().toStdString(), "Lumacraft - s.osn *");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Differences(Globals::CurSession->Raw, file), "");
  EXPECT_EQ(window->windowTitle().toStdString(), "Lumacraft - s.osn");
  EXPECT_EQ(table().CurrentRow, -1);

  // Ctrl+C in the cell editor copies its text.
  TypeInCell(2, PitchR, "123");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "123");
  table().CC->Cancel();

  const struct Place {
    const char* name;
    std::function<void()> focus;
  } places[] = {
      {"the cell editor's text field", [&] { TypeInCell(2, PitchR, "12"); }},
      {"the cell editor's list",
       [&] {
         QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellOfField(2, SWave));
         ASSERT_TRUE(table().CC->DropDown()->isVisible());
       }},
      {"a field of the session length", [&] { window->SessTime()->MinText()->setFocus(); }},
      {"the session table", [&] { table().setFocus(); }},
  };
  int tried = 0;
  for (const Place& p : places) {
    for (QMenu* menu : MainMenuBar::Instance().Menus()) {
      for (QAction* item : menu->actions()) {
        bool command = false;
        for (const MainWindow::Command& c : MainWindow::Commands()) command |= item->objectName() == c.name;
        if (!command || item->shortcut().isEmpty()) continue;
        SCOPED_TRACE(p.name + (", " + item->shortcut().toString().toStdString()));
        ++tried;
        OpenFile();
        CommitInCell(0, Bright, "40");  // something to undo and to save
        p.focus();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && focused->window() == window);
        // Paste and Delete need a selected row (and a clipboard text to paste).
        table().SetListIndex(0);
        QApplication::clipboard()->setText("0\t0.00\t3.00\t4.00");
        dialogs.answers = {FakeDialogs::Answer::Cancel};
        QSignalSpy triggered(item, &QAction::triggered);
        const QKeyCombination keys = item->shortcut()[0];
        QTest::keyClick(focused, keys.key(), keys.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1);
        ASSERT_TRUE(MainWindow::Exists());
        table().CC->Cancel();
      }
    }
  }
  // New, Open, Save, Quit, Undo, Paste, Add Segment and Delete, in each place.
  EXPECT_EQ(tried, 8 * 4);
}

// The menu's commands that a field of the detail window does not claim for itself
// reach it from there too: Ctrl+S typed in the window (or typed over the main
// window while a desktop whose focus follows the pointer leaves the program's focus
// in the detail window) settles the window and saves what it shows.
TEST_F(WayIn, TheMenusCommandsReachTheirCommandsFromTheDetailWindow) {
  OpenFile();
  SegWindow::OpenOnRow(1, *window);
  QPointer<SegWindow> w = SegWindow::Existing();
  ASSERT_TRUE(w);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QLineEdit* beat = w->SpinBeat()->SpinText();
  beat->setFocus();
  beat->selectAll();
  QTest::keyClicks(beat, "7.25");
  const QString saved = dir.filePath("saved.osn");
  dialogs.savePaths = {saved};
  QTest::keyClick(beat, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(SegWindow::Existing());
  ASSERT_EQ(dialogs.saveRequests.size(), 1);
  QByteArray withBeat = file;
  withBeat[38] = char(725 & 0xFF);
  withBeat[39] = char(725 >> 8);
  EXPECT_EQ(Differences(ReadAll(saved), withBeat), "");
  EXPECT_EQ(window->windowTitle().toStdString(), "Lumacraft - saved.osn");
}

// Every menu item with a command of the program, every button and every pop-up of
// the window reaches it through the way in.
TEST_F(WayIn, EveryItemButtonAndPopUpIsACommand) {
  std::set<QString> commands;
  for (const MainWindow::Command& c : MainWindow::Commands()) commands.insert(c.name);
  // What the program leaves to the focused field.
  const std::set<QString> ownedByTheField = {"EditCut", "EditCopy", "EditSelectAll"};
  for (QMenu* menu : MainMenuBar::Instance().Menus()) {
    for (QAction* item : menu->actions()) {
      if (!item->isSeparator() && !ownedByTheField.count(item->objectName())) {
        EXPECT_TRUE(commands.count(item->objectName())) << item->objectName().toStdString();
      }
    }
  }
  QList<QWidget*> controls;
  for (QPushButton* b : window->ContentArea()->findChildren<QPushButton*>()) controls << b;
  for (QComboBox* p : window->ContentArea()->findChildren<QComboBox*>()) controls << p;
  for (QWidget* c : controls) {
    if (!table().isAncestorOf(c)) {
      EXPECT_TRUE(commands.count(c->objectName())) << c->objectName().toStdString();
    }
  }
  EXPECT_GE(controls.size(), 6);
}
