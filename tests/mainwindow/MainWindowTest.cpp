/*
 * Checks the main window as built before any session is opened. It covers the menu bar's three
 * menus, with each item's order, caption, shortcut and starting state, and the designed rectangles
 * of the controls in the content area. It also checks how the right-locked controls move when the
 * window shrinks, the starting texts, colours, disabled controls and polling timer, and the grid's
 * 21 columns. The last test checks that closing the window lets Instance() build a fresh one.
 * Every test works on the WindowTest fixture's window through the `window` pointer, which the last
 * test repoints to the new instance.
 */
#include "WindowFixture.h"
#include "charts/Figure.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/TimeControl.h"
#include "shell/MainMenuBar.h"
#include "widgets/DesignedArea.h"
#include "widgets/UpDownArrows.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

namespace {
// Maps the control's origin into ContentArea coordinates, so the expected rectangles hold however
// deeply the control is nested and whatever height the menu bar has.
QRect InContent(MainWindow* w, QWidget* c) {
  return QRect(c->mapTo(w->ContentArea(), QPoint(0, 0)), c->size());
}
}  // namespace

TEST_F(WindowTest, MenuBarHasEveryItemWithCaptionShortcutAndState) {
  // A separator row has empty text and keys; enabledAtStart is the state before any session is
  // open.
  struct Item {
    const char* menu;
    const char* name;
    const char* text;
    const char* keys;
    bool enabledAtStart;
  } items[] = {
      {"FileMenu", "FileNew", "New", "Ctrl+N", true},
      {"FileMenu", "FileOpen", "&Open", "Ctrl+O", true},
      {"FileMenu", "FileSave", "&Save", "Ctrl+S", false},
      {"FileMenu", "FileSeparator1", "", "", true},
      {"FileMenu", "FileQuit", "&Quit", "Ctrl+Q", true},
      {"EditMenu", "EditUndo", "&Undo (0)", "Ctrl+Z", false},
      {"EditMenu", "EditSeparator1", "", "", true},
      {"EditMenu", "EditCut", "Cu&t", "Ctrl+X", false},
      {"EditMenu", "EditCopy", "&Copy", "Ctrl+C", true},
      {"EditMenu", "EditPaste", "&Paste", "Ctrl+V", false},
      {"EditMenu", "EditAdd", "Add Segment", "Ctrl+I", false},
      {"EditMenu", "EditClear", "&Delete", "Ctrl+Backspace", false},
      {"EditMenu", "EditSeparator2", "", "", true},
      {"EditMenu", "EditSelectAll", "Select &All", "Ctrl+A", true},
      {"ToolsMenu", "ToolsBrowser", "No Oriven or Selvra Found", "", false},
      {"ToolsMenu", "UntitledSeparator", "", "", true},
      {"ToolsMenu", "ToolsUpdate", "Update Firmware", "", false},
  };
  const MainMenuBar& bar = MainMenuBar::Instance();
  ASSERT_EQ(bar.Menus().size(), 3);
  EXPECT_EQ(bar.Menus()[0]->title(), "&File");
  EXPECT_EQ(bar.Menus()[1]->title(), "&Edit");
  EXPECT_EQ(bar.Menus()[2]->title(), "Tools");
  EXPECT_FALSE(MainWindow::MenuItem("EditMenu")->isEnabled());
  // Counts the listed items seen so far in each menu, starting at 0 for a new key, so listed items
  // must sit at consecutive indices from 0 in the order given; an extra action placed between two
  // of them fails the check.
  QMap<QString, int> position;
  for (const Item& it : items) {
    QAction* a = bar.Item(it.name);
    ASSERT_NE(a, nullptr) << it.name;
    QMenu* menu = bar.Menu(it.menu);
    const int at = static_cast<int>(menu->actions().indexOf(a));
    EXPECT_EQ(at, position[it.menu]++) << it.name;
    // An item must be a separator exactly when its expected text is empty; separators skip the
    // text, shortcut and state checks.
    EXPECT_EQ(a->isSeparator(), QString(it.text).isEmpty()) << it.name;
    if (a->isSeparator()) continue;
    EXPECT_EQ(a->text(), it.text) << it.name;
    // PortableText writes the control modifier as "Ctrl" on every platform, so the same expected
    // keys work on macOS too.
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), it.keys) << it.name;
    EXPECT_EQ(a->isEnabled(), it.enabledAtStart) << it.name;
  }
  // A second Instance() call must return the same object, not build another bar.
  EXPECT_EQ(&MainMenuBar::Instance(), &bar);
  EXPECT_EQ(window->menuBar()->actions().size(), 3);
}

TEST_F(WindowTest, ControlsSitAtTheirDesignedPlaces) {
  struct Place {
    QWidget* control;
    QRect rect;
  } places[] = {
      {window->VersionLabel(), {1171, 380, 124, 17}}, {window->MainPanel(), {8, 63, 1288, 317}},
      {window->SessionTable(), {8, 101, 1288, 279}},  {window->SegmentChart(), {8, 101, 1288, 279}},
      {window->SessionChart(), {8, 101, 1288, 279}},  {window->GCSPopup(), {330, 30, 120, 20}},
      {window->CCMPopup(), {86, 30, 228, 20}},        {window->CCMLabel(), {130, 5, 140, 20}},
      {window->GCSLabel(), {342, 5, 103, 20}},        {window->SessTimeLabel(), {1118, 3, 119, 20}},
      {window->OSNVerPopup(), {19, 30, 52, 20}},      {window->OSNVerLabel(), {10, 5, 76, 20}},
      {window->SessTime(), {1108, 22, 129, 37}},      {window->SplitButton(), {1237, 20, 61, 41}},
      {window->AddButton(), {11, 383, 32, 15}},       {window->ClearButton(), {50, 383, 32, 15}},
      {window->TextSizeUpDown(), {1226, 379, 13, 20}}, {window->TextSizeLabel(), {1171, 380, 50, 17}},
  };
  // The designed content area is 1304 by 400; each listed rectangle is compared at that size
  // first.
  EXPECT_EQ(window->ContentArea()->size(), QSize(1304, 400));
  for (const Place& p : places) EXPECT_EQ(InContent(window, p.control), p.rect) << p.control->objectName().toStdString();

  // At the smallest width the right-locked controls move, the tab panel stretches.
  window->resize(651, 250 + window->menuBar()->sizeHint().height());
  ASSERT_EQ(window->ContentArea()->width(), 651);
  // Right-locked controls keep their right margin: SessTime's is 1304 - 1108 = 196, so at width
  // 651 it moves to 651 - 196 = 455; SplitButton's is 1304 - 1237 = 67, giving 584.
  EXPECT_EQ(InContent(window, window->SessTime()), QRect(455, 22, 129, 37));
  EXPECT_EQ(InContent(window, window->SessTimeLabel()).left(), 465);
  EXPECT_EQ(InContent(window, window->SplitButton()), QRect(584, 20, 61, 41));
  // The table keeps its 8-pixel side margins and 20-pixel bottom margin: 651 - 16 = 635 wide and
  // 250 - 20 - 101 = 129 high.
  EXPECT_EQ(InContent(window, window->SessionTable()), QRect(8, 101, 635, 129));
  // The text-size arrows are not locked, so they stay at their designed place even outside the
  // narrower area.
  EXPECT_EQ(InContent(window, window->TextSizeUpDown()).topLeft(), QPoint(1226, 379));
  // The version label is locked right and bottom: 651 - (1304 - 1171) = 518 and 250 - (400 - 380)
  // = 230.
  EXPECT_EQ(InContent(window, window->VersionLabel()).topLeft(), QPoint(518, 230));
}

TEST_F(WindowTest, StartsWithTheDesignedStateAndNoSession) {
  EXPECT_EQ(window->windowTitle(), "Lumacraft");
  EXPECT_EQ(window->MainPanel()->Value(), 0);
  EXPECT_EQ(window->MainPanel()->Tabs()->tabText(1), "Segment Chart");
  EXPECT_EQ(window->MainPanel()->Tabs()->tabText(2), "Session Chart");
  EXPECT_EQ(window->VersionLabel()->text(), "v3.2.0");
  EXPECT_EQ(window->TextSizeLabel()->text(), "12pt");
  EXPECT_FALSE(window->TextSizeLabel()->isVisibleTo(window));
  EXPECT_FALSE(window->TextSizeUpDown()->isVisibleTo(window));
  EXPECT_EQ(window->SessionTable()->TextSize(), 12);
  EXPECT_TRUE(window->SessionTable()->font().bold());
  EXPECT_EQ(window->CCMLabel()->text(), "Color Control Mode");
  EXPECT_EQ(window->GCSLabel()->text(), "Global ColorSet");
  EXPECT_EQ(window->SessTimeLabel()->text(), "Session Length");
  EXPECT_EQ(window->OSNVerLabel()->text(), "OSN Version");
  EXPECT_EQ(window->OSNVerPopup()->count(), 2);
  // The version pop-up holds two entries but has nothing selected until a session is opened.
  EXPECT_EQ(window->OSNVerPopup()->currentIndex(), -1);
  EXPECT_EQ(window->CCMPopup()->count(), 0);
  EXPECT_EQ(window->GCSPopup()->count(), 0);
  for (QWidget* w : {static_cast<QWidget*>(window->OSNVerPopup()), static_cast<QWidget*>(window->CCMPopup()),
                     static_cast<QWidget*>(window->GCSPopup()), static_cast<QWidget*>(window->SessTime()),
                     static_cast<QWidget*>(window->SplitButton()), static_cast<QWidget*>(window->AddButton()),
                     static_cast<QWidget*>(window->ClearButton())})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(window->SessTime()->HrText()->text(), "00");
  EXPECT_EQ(window->SessTime()->MinText()->text(), "00");
  EXPECT_EQ(window->SessTime()->SecText()->text(), "00");
  EXPECT_EQ(window->SplitButton()->text(), "SPLIT");
  EXPECT_TRUE(window->SplitButton()->font().bold());
  EXPECT_EQ(window->AddButton()->text(), "+");
  EXPECT_EQ(window->ClearButton()->text(), "-");
  // The Oriven check timer is already polling every 100 ms before any session is open.
  EXPECT_TRUE(window->CheckForOrivenTimer()->isActive());
  EXPECT_EQ(window->CheckForOrivenTimer()->interval(), 100);
  EXPECT_EQ(window->ContentArea()->palette().color(QPalette::Window), QColor(0xFA, 0xFB, 0xDD));
  EXPECT_EQ(window->VersionLabel()->palette().color(QPalette::WindowText), QColor(0x85, 0x85, 0x85));
  EXPECT_EQ(window->TextSizeLabel()->palette().color(QPalette::WindowText), QColor(0xFC, 0x7F, 0x08));
}

TEST_F(WindowTest, GridHasTheDesignedColumns) {
  const char* headings[] = {" ",        "Time",     "Beat",     "L Ptch",   "R Ptch", "L Phse", "S Phse",
                            "L AMDpth", "S AMDpth", "Bright",   "Vol",      "SndWF",  "SndModWF",
                            "LgtModWF", "LgtModPW", "SndPW",    "SndModPW", "SegCS",  "Red",
                            "Grn",      "Blue"};
  const int widths[] = {35, 65, 54, 54, 54, 54, 54, 70, 70, 54, 54, 78, 78, 78, 68, 68, 68, 95, 40, 40, 40};
  CustomListBox& t = table();
  ASSERT_EQ(t.ColumnCount(), 21);
  ASSERT_EQ(t.ColumnSettings.size(), 21u);
  EXPECT_EQ(t.ListCount(), 0);
  for (int c = 0; c < 21; ++c) {
    const ColumnSetting& s = t.ColumnSettings[size_t(c)];
    // Each column's field is one less than its index, so FindColByField maps field -1 to column 0
    // and field 19 to column 20, and returns -1 for field 20, which no column holds.
    EXPECT_EQ(s.Field, c - 1);
    EXPECT_EQ(s.Heading, headings[c]);
    EXPECT_EQ(s.Width, widths[c]);
    EXPECT_EQ(ShownWidth(c), widths[c]);
    EXPECT_EQ(t.model()->headerData(c, Qt::Horizontal).toString(), headings[c]);
    // Column 0 has type 0, columns 11, 12, 13 and 17 have type 1, and every other column has type
    // 2.
    const int type = c == 0 ? 0 : (c == 11 || c == 12 || c == 13 || c == 17) ? 1 : 2;
    EXPECT_EQ(s.Type, type) << c;
    // Columns 1 to 4 align right, type 1 columns align left with a 4-pixel offset, and the rest
    // are centred with no offset.
    const Qt::Alignment align = (c >= 1 && c <= 4) ? Qt::AlignRight : type == 1 ? Qt::AlignLeft : Qt::AlignHCenter;
    EXPECT_EQ(t.ColumnAlignment(c), align) << c;
    EXPECT_EQ(t.ColumnAlignmentOffset(c), type == 1 ? 4 : 0) << c;
  }
  EXPECT_EQ(t.CurrentRow, -1);
  EXPECT_EQ(t.CurrentColumn, -1);
  EXPECT_NE(t.CC, nullptr);
  EXPECT_EQ(t.FindColByField(-1), 0);
  EXPECT_EQ(t.FindColByField(19), 20);
  EXPECT_EQ(t.FindColByField(20), -1);
}

TEST_F(WindowTest, ClosingAnotherMainWindowMakesANewOne) {
  window->close();
  // Running the posted deferred deletes destroys the closed window now, so Exists() is false and
  // Instance() has to build a new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(MainWindow::Exists());
  MainWindow& fresh = MainWindow::Instance();
  EXPECT_EQ(fresh.windowTitle(), "Lumacraft");
  EXPECT_TRUE(fresh.CheckForOrivenTimer()->isActive());
  // The fixture's pointer is moved to the fresh window, since the one it held has been deleted.
  window = &fresh;
}
