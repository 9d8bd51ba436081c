// Commands that write cells while the in-cell editor is open on one of them: the
// editor commits what the user typed first, and never writes its old text back
// over what the command wrote.
#include "grid/CustomCell.h"
#include "grid/GridFixture.h"
#include "mainwindow/TimeControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <functional>

namespace {
class OpenEditor : public GridTest {
 protected:
  void OpenFile() {
    OpenLettered(3);
    ASSERT_EQ(table().ListCount(), 3);
  }
  // Opens the editor on a cell as a click does, and types text when given.
  void EditCell(int row, int field, const QString& typed) {
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellCentre(row, table().FindColByField(field)));
    ASSERT_TRUE(table().CC->isVisible());
    if (!typed.isEmpty()) QTest::keyClicks(table().CC->SpinTextField(), typed);
  }
  // A click elsewhere: the segment number of row 0.
  void ClickElsewhere() { QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellCentre(0, 0)); }
};
}  // namespace

TEST_F(OpenEditor, PasteAndSessionLengthCloseTheEditorFirst) {
  const struct Case {
    const char* name;
    int field;  // the cell of row 2 the editor is open on, which the command writes
    std::function<void()> command;
  } cases[] = {
      {"paste over the row",
       Beat,
       [&] {
         // Row 2's own texts with beat 9.00.
         QStringList line;
         for (const QString& text : table().TableModel().Row(2)) line << text;
         line[table().FindColByField(Beat)] = "9.00";
         QApplication::clipboard()->setText(line.mid(0, table().ColumnCount()).join('\t'));
         table().SetListIndex(2);
         MainWindow::MenuItem("EditPaste")->trigger();
       }},
      {"session length a minute up", SegTime, [&] { window->SessTime()->TimeUpDown_Up(); }},
  };
  for (const Case& c : cases) {
    for (const QString typed : {"", "7.25"}) {
      SCOPED_TRACE(std::string(c.name) + (typed.isEmpty() ? ", nothing typed" : ", 7.25 typed"));
      // What the user did, one step after the other: the edit committed, then the command.
      OpenFile();
      if (!typed.isEmpty()) {
        EditCell(2, c.field, typed);
        QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
        table().CC->Cancel();
      }
      c.command();
      const QByteArray expected = Globals::CurSession->Raw;
      const size_t steps = osnSession::UndoBuffer.size();

      // The command run while the editor is open; the click elsewhere then commits nothing.
      OpenFile();
      EditCell(2, c.field, typed);
      c.command();
      ClickElsewhere();
      EXPECT_EQ(Globals::CurSession->Raw, expected);
      EXPECT_EQ(osnSession::UndoBuffer.size(), steps);
      EXPECT_EQ(table().CurrentRow, -1);
    }
  }
}
