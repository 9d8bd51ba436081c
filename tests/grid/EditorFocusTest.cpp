// The in-cell editor and the keyboard focus, in an active window as on a user's
// desktop: leaving, hiding or reopening the editor never touches the table's row
// selection, and Shift-Tab moves back however the platform delivers it.
#include "grid/CustomCell.h"
#include "grid/GridFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {
class EditorFocus : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  CustomCell& cc() { return *table().CC; }
  QLineEdit* field() { return cc().SpinTextField(); }
  void Click(int row, int column) {
    QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(row, column));
  }
  // Keys go where the editor has put the focus, as the keyboard's would.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
  }
  QPoint Editing() { return {table().CurrentRow, table().CurrentColumn}; }
  // Nothing selected, and the commands that act on selected rows are off.
  void ExpectNoRowSelected(const char* after) {
    EXPECT_EQ(table().SelCount(), 0) << after;
    EXPECT_FALSE(window->ClearButton()->isEnabled()) << after;
    EXPECT_FALSE(window->SplitButton()->isEnabled()) << after;
    EXPECT_FALSE(MainWindow::MenuItem("EditClear")->isEnabled()) << after;
  }
};
}  // namespace

TEST_F(EditorFocus, EscAndScrollingKeepTheRowSelectionAsItWas) {
  OpenLettered(40);
  Click(3, 2);
  ASSERT_EQ(QApplication::focusWidget(), field());
  QTest::keyClicks(field(), "9");
  Key(Qt::Key_Escape);
  ExpectNoRowSelected("Esc");
  EXPECT_EQ(Editing(), QPoint(3, 2));
  EXPECT_EQ(field()->text(), "4.00");
  EXPECT_EQ(QApplication::focusWidget(), field());
  // "-" then has nothing to delete.
  QTest::mouseClick(window->ClearButton(), Qt::LeftButton);
  EXPECT_EQ(table().ListCount(), 40);

  // The list face: Esc there too.
  Click(3, 11);
  Key(Qt::Key_Escape);
  ExpectNoRowSelected("Esc in a list cell");
  EXPECT_EQ(Editing(), QPoint(3, 11));

  // A scroll that hides the focused editor, and one that brings it back.
  Click(5, 2);
  QTest::keyClicks(field(), "12");
  table().SetScrollPosition(6);
  EXPECT_FALSE(cc().isVisible());
  ExpectNoRowSelected("scrolled out of view");
  table().SetScrollPosition(0);
  EXPECT_TRUE(cc().isVisible());
  EXPECT_EQ(field()->text(), "12");
  EXPECT_EQ(QApplication::focusWidget(), field());
  ExpectNoRowSelected("scrolled back");

  // Commits by Tab and Return close and reopen the editor: still no row.
  Key(Qt::Key_Tab);
  Key(Qt::Key_Return);
  EXPECT_EQ(Editing(), QPoint(6, 3));
  EXPECT_EQ(table().Cell(5, 2), "12.00");
  ExpectNoRowSelected("Tab and Return");

  // A row the user selected stays selected while the editor comes and goes.
  table().CC->Cancel();
  QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(7, 0));
  ASSERT_EQ(table().ListIndex(), 7);
  table().StartEditingCell(8, 2);
  Key(Qt::Key_Escape);
  table().SetScrollPosition(8);
  table().SetScrollPosition(0);
  EXPECT_EQ(table().ListIndex(), 7);
  EXPECT_EQ(table().SelCount(), 1);
}

TEST_F(EditorFocus, BacktabMovesBackWithOrWithoutTheShiftBit) {
  OpenLettered(3);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int to;
  } cases[] = {
      {Qt::Key_Backtab, Qt::NoModifier, 3},     // what some keyboards send for Shift-Tab
      {Qt::Key_Backtab, Qt::ShiftModifier, 3},
      {Qt::Key_Tab, Qt::ShiftModifier, 3},
      {Qt::Key_Tab, Qt::NoModifier, 5},
  };
  for (int column : {4, 12}) {  // the numeric face and the list face
    for (const auto& c : cases) {
      table().StartEditingCell(1, column);
      Key(c.key, c.mods);
      const int expected = column + c.to - 4;
      EXPECT_EQ(Editing(), QPoint(1, expected)) << column << " " << c.key << " " << int(c.mods);
    }
  }
}
