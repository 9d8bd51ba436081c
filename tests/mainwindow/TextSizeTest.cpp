#include "../session/SessionBytes.h"
#include "WindowFixture.h"
#include "grid/CustomCell.h"
#include "widgets/UpDownArrows.h"

#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <set>
#include <vector>

namespace {
// Counts how often a widget is hidden.
class HideCounter : public QObject {
 public:
  explicit HideCounter(QWidget* w) : QObject(w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) ++hides;
    return false;
  }
  int hides = 0;
};

// Two segments with the widest text of every column: 655.35 and 200.00 and
// 129.67, 100% everywhere, "Saw Down" waves and the colour set "12.Rnd M Rmp".
// Colour mode 2 shows the colour-set column, 3 the red, green and blue ones.
QByteArray WideSession(unsigned colourMode) {
  QByteArray img = Words({2, 7, 1310, 2, colourMode, 0});
  for (int i = 0; i < 2; ++i)
    img += Words({65535, 65535, 20000, 12967, 0xFFFF, 0xFFFF, 0xFFFF, 0x0404, 0x04FF, 0xFFFF, 0x0CFF, 0xFFFF});
  return img;
}

const int kDesignedWidths[] = {35, 65, 54, 54, 54, 54, 54, 70, 70, 54, 54, 78, 78, 78, 68, 68, 68, 95, 40, 40, 40};

class TextSizeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // Pointer moves and clicks go to the window, which finds the control under the
  // pointer and reports entering and leaving, as for a user's pointer.
  void PointAt(QWidget* control, QPoint at) {
    QTest::mouseMove(window, control->mapTo(window, at));
    QCoreApplication::processEvents();
  }
  void PointAtCentre(QWidget* control) { PointAt(control, control->rect().center()); }
  // The right end of the version label, where the version text is and nothing lies in front.
  void PointAtVersion() { PointAt(window->VersionLabel(), {window->VersionLabel()->width() - 4, 8}); }
  bool Shown() {
    const bool label = window->TextSizeLabel()->isVisible();
    EXPECT_EQ(label, window->TextSizeUpDown()->isVisible()) << "label and arrows show together";
    return label;
  }
  void Click(bool up) {
    UpDownArrows* arrows = window->TextSizeUpDown();
    const QPoint at = arrows->mapTo(window, QPoint(arrows->width() / 2, up ? 3 : arrows->height() - 3));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
  }
  QString Label() { return window->TextSizeLabel()->text(); }
  void ClickTo(int size) {
    while (table().TextSize() < size) Click(true);
    while (table().TextSize() > size) Click(false);
  }
  // Every shown column holds its texts whole, with the room the cell painter
  // leaves at the edge it aligns to, and its heading; rows and headings are as
  // tall as their text; and nothing is smaller than designed for the text size.
  void ExpectWholeTexts() {
    CustomListBox& t = table();
    const int size = int(t.TextSize());
    const QFontMetrics cells(t.font());
    const QFontMetrics headings(t.horizontalHeader()->font());
    const int headingMargins = 2 * t.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t.horizontalHeader());
    for (int c = 0; c < t.ColumnCount(); ++c) {
      const int width = t.WidthActual(c);
      if (width == 0) continue;
      EXPECT_GE(width, headings.horizontalAdvance(t.Heading(c)) + headingMargins) << size << "pt " << c;
      const Qt::Alignment a = t.ColumnAlignment(c);
      const int room = (a & Qt::AlignRight) ? 3 : (a & Qt::AlignLeft) ? t.ColumnAlignmentOffset(c) : 0;
      for (int r = 0; r < t.ListCount(); ++r)
        EXPECT_GE(width, cells.horizontalAdvance(t.Cell(r, c)) + room) << size << "pt " << t.Cell(r, c).toStdString();
      EXPECT_GE(width, qRound(t.DesignedWidth(c) * size / 12.0)) << size << "pt " << c;
    }
    EXPECT_GE(t.rowHeight(0), cells.height() + 2) << size << "pt";
    EXPECT_GE(t.rowHeight(0), qRound(20 * size / 12.0)) << size << "pt";
    EXPECT_GE(t.HeaderHeight(), headings.height()) << size << "pt";
  }
  int GridPixels() { return table().font().pixelSize(); }
  // The grid's face in the look of a changed cell.
  QFont ChangedFont() {
    QFont f = table().font();
    f.setBold(true);
    f.setItalic(true);
    return f;
  }
  // The room column c needs in a monospaced face, where the longest texts are the
  // widest: its heading with the heading's margins, and the longest text the
  // session shows in it (WideSession: the longest of every column), plain and
  // changed, with the cell margin on both sides.
  int MonospacedRoom(int c) {
    CustomListBox& t = table();
    const QFontMetrics plain(t.font()), changed(ChangedFont()), headings(t.horizontalHeader()->font());
    const int headingMargins = 2 * t.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t.horizontalHeader());
    int widest = 0;
    for (int r = 0; r < t.ListCount(); ++r)
      widest = std::max({widest, plain.horizontalAdvance(t.Cell(r, c)), changed.horizontalAdvance(t.Cell(r, c))});
    const int margin = std::max(t.ColumnAlignmentOffset(c), CustomListBox::kCellTextMargin);
    return std::max(widest + 2 * margin, headings.horizontalAdvance(t.Heading(c)) + headingMargins);
  }
};
}  // namespace

TEST_F(TextSizeTest, ArrowsShowOverTheVersionLabelAndStayWhileThePointerIsOnThem) {
  EXPECT_FALSE(Shown());
  PointAtVersion();
  EXPECT_TRUE(Shown());
  HideCounter arrowHides(window->TextSizeUpDown());
  PointAtCentre(window->TextSizeUpDown());
  EXPECT_TRUE(window->TextSizeUpDown()->underMouse());
  PointAtCentre(window->TextSizeLabel());
  EXPECT_TRUE(window->TextSizeLabel()->underMouse());
  PointAtVersion();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(arrowHides.hides, 0) << "moving within the version label's place never hides the arrows";
  PointAtCentre(window->SessionTable());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(arrowHides.hides, 1);

  // Leaving straight from the arrows hides them too, and the size survives hiding.
  PointAtVersion();
  PointAtCentre(window->TextSizeUpDown());
  Click(true);
  PointAtCentre(window->AddButton());
  EXPECT_FALSE(Shown());
  PointAtVersion();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Label(), "13pt");
  EXPECT_EQ(table().TextSize(), 13);
}

TEST_F(TextSizeTest, TheSizeLabelAndArrowsLeaveTheVersionTextFree) {
  // The version text lies right of the size label and the arrows that are shown
  // in front of the version label.
  QLabel* version = window->VersionLabel();
  EXPECT_EQ(version->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  PointAtVersion();
  ASSERT_TRUE(Shown());
  const QSize text = version->fontMetrics().size(Qt::TextSingleLine, version->text());
  const QRect drawn =
      QStyle::alignedRect(version->layoutDirection(), version->alignment(), text, version->contentsRect())
          .translated(version->pos());
  for (QWidget* front : {static_cast<QWidget*>(window->TextSizeLabel()), static_cast<QWidget*>(window->TextSizeUpDown())})
    EXPECT_FALSE(drawn.intersects(front->geometry())) << front->objectName().toStdString() << " over the version text";
}

TEST_F(TextSizeTest, ArrowsStepTheGridTextWithinEightToTwenty) {
  PointAtVersion();
  EXPECT_EQ(Label(), "12pt");
  EXPECT_EQ(GridPixels(), 12);
  const struct {
    bool up;
    int clicks;
    int size;
  } steps[] = {{false, 3, 9}, {false, 1, 8}, {false, 1, 8}, {true, 11, 19}, {true, 1, 20}, {true, 2, 20}, {false, 1, 19}};
  for (const auto& s : steps) {
    for (int i = 0; i < s.clicks; ++i) Click(s.up);
    EXPECT_EQ(table().TextSize(), s.size);
    EXPECT_EQ(GridPixels(), s.size);
    EXPECT_EQ(Label(), QString::number(s.size) + "pt");
  }
}

TEST_F(TextSizeTest, ColumnsAndRowsFollowTheFontInUseAndHiddenColumnsStayHidden) {
  // The face the system gives for the designed "Courier" (a monospaced one where
  // the desktop fonts are installed), a proportional face standing in for a
  // system that has no monospaced one, and a monospaced face wider than designed
  // (its letters spaced apart): each wider or taller than designed at some sizes.
  const struct {
    const char* family;
    qreal spacing;  // extra pixels between letters
  } faces[] = {{"", 0}, {"DejaVu Sans", 0}, {"DejaVu Sans Mono", 2}};
  for (const auto& face : faces) {
    SCOPED_TRACE(*face.family ? face.family : "designed face");
    if (*face.family) {
      QFont f = table().font();
      f.setFamily(face.family);
      f.setStyleHint(face.spacing > 0 ? QFont::Monospace : QFont::SansSerif);
      f.setLetterSpacing(QFont::AbsoluteSpacing, face.spacing);
      table().setFont(f);
    }
    for (unsigned mode : {2u, 3u}) {
      Open(WriteFile("wide.osn", WideSession(mode)));
      const std::vector<int> hidden = mode == 2 ? std::vector<int>{18, 19, 20} : std::vector<int>{17};
      ASSERT_EQ(table().Cell(1, 2), "655.35");
      ASSERT_EQ(table().Cell(1, 4), "129.67");
      ASSERT_EQ(table().Cell(1, 13), "Saw Down");
      ASSERT_EQ(table().Cell(1, 17), "12.Rnd M Rmp");
      ASSERT_EQ(table().Cell(1, 20), "100%");
      PointAtVersion();
      for (int size : {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        ClickTo(size);
        ASSERT_EQ(table().TextSize(), size);
        ExpectWholeTexts();
        for (int c : hidden) EXPECT_EQ(table().WidthActual(c), 0) << size << "pt " << c;
      }
      // Back at 12 points a monospaced face has the designed widths and row
      // height, or exactly the room it needs where that is more.
      ClickTo(12);
      if (!QFontInfo(table().font()).fixedPitch()) continue;
      for (int c = 0; c < 21; ++c) {
        const bool shown = std::find(hidden.begin(), hidden.end(), c) == hidden.end();
        EXPECT_EQ(table().WidthActual(c), shown ? std::max(kDesignedWidths[c], MonospacedRoom(c)) : 0) << c;
      }
      const QFontMetrics plain(table().font()), changed(ChangedFont());
      EXPECT_EQ(table().rowHeight(1), std::max(20, std::max(plain.height(), changed.height()) + 2));
    }
  }
  // A column shown again after a change of colour mode comes back at the size of the text.
  ClickTo(18);
  window->CCMPopup()->setCurrentIndex(2);
  emit window->CCMPopup()->activated(2);
  EXPECT_GE(table().WidthActual(17), qRound(95 * 18 / 12.0));
  EXPECT_EQ(table().WidthActual(18), 0);
  ExpectWholeTexts();
  // Segment numbers of five digits get the room they need.
  QByteArray many = Words({10001, 7, 0, 1, 0, 0});
  many += QByteArray(10001 * 14, '\0');
  Open(WriteFile("many.osn", many));
  for (int size : {8, 12, 20}) {
    ClickTo(size);
    EXPECT_GE(table().WidthActual(0), QFontMetrics(table().font()).horizontalAdvance("10000")) << size << "pt";
  }
}

TEST_F(TextSizeTest, AnOpenEditorFollowsTheTextSizeAtOnce) {
  Open(WriteFile("wide.osn", WideSession(3)));
  CustomCell& cc = *table().CC;
  QLineEdit* field = cc.SpinTextField();
  const auto cellRect = [this](int row, int column, int extra) {
    return QRect(table().columnViewportPosition(column), table().rowViewportPosition(row) - 2,
                 table().columnWidth(column) + extra, table().rowHeight(row) + 2);
  };
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {},
                    table().visualRect(table().model()->index(1, 3)).center());
  ASSERT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(field, "42");
  PointAtVersion();
  for (int i = 0; i < 3; ++i) Click(true);
  EXPECT_EQ(field->font().pixelSize(), 15);
  EXPECT_EQ(cc.geometry(), cellRect(1, 3, 13));
  EXPECT_EQ(field->height(), cc.height());
  EXPECT_EQ(field->text(), "42");
  EXPECT_EQ(QApplication::focusWidget(), field);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(table().Cell(1, 3), "42.00");

  // The list face, made smaller.
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {},
                    table().visualRect(table().model()->index(1, 11)).center());
  for (int i = 0; i < 6; ++i) Click(false);
  EXPECT_EQ(cc.DropDown()->font().pixelSize(), 9);
  EXPECT_EQ(cc.geometry(), cellRect(1, 11, 18));
  EXPECT_TRUE(cc.isVisible());
}

TEST_F(TextSizeTest, TheEditorHidesOnlyWhileItsCellIsOutOfView) {
  // A cell of the top row is in full view: a larger text leaves its editor shown,
  // at the new size, with what was typed, and Return commits it.
  Open(WriteFile("wide.osn", WideSession(3)));
  CustomCell& cc = *table().CC;
  QLineEdit* field = cc.SpinTextField();
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(table().model()->index(0, 3)).center());
  ASSERT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(field, "42");
  PointAtVersion();
  for (int i = 0; i < 3; ++i) Click(true);
  EXPECT_TRUE(cc.isVisible());
  EXPECT_EQ(cc.geometry(), QRect(table().columnViewportPosition(3), -2, table().columnWidth(3) + 13, table().rowHeight(0) + 2));
  EXPECT_EQ(field->font().pixelSize(), 15);
  EXPECT_EQ(field->text(), "42");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(table().Cell(0, 3), "42.00");

  // A cell scrolled above the top stays without its editor whatever the size, and
  // gets it back, at the size of the text, when it is scrolled into view.
  QByteArray many = Words({60, 7, 0, 1, 0, 0});
  for (int i = 0; i < 60; ++i) many += Words({100, 500, 20000, 21000, 0x8000, 0x8080, 0x4080});
  Open(WriteFile("many.osn", many));
  ClickTo(12);
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(table().model()->index(3, 2)).center());
  QTest::keyClicks(field, "9");
  table().SetScrollPosition(4);
  EXPECT_FALSE(cc.isVisible());
  PointAtVersion();
  Click(true);
  EXPECT_FALSE(cc.isVisible());
  table().SetScrollPosition(0);
  EXPECT_TRUE(cc.isVisible());
  EXPECT_EQ(cc.geometry(), QRect(table().columnViewportPosition(2), table().rowViewportPosition(3) - 2,
                                 table().columnWidth(2) + 13, table().rowHeight(3) + 2));
  EXPECT_EQ(field->text(), "9");
}

// An editor opened in a scrolled table stays on its cell through a step of the text
// size, up or down, wherever the table is scrolled: what was typed stays in view
// over its cell, and Return writes it into that row.
TEST_F(TextSizeTest, TheEditorOfAScrolledTableStaysOnItsCell) {
  QByteArray many = Words({255, 7, 0, 1, 0, 0});
  for (int i = 0; i < 255; ++i) many += Words({100, 500, 20000, 21000, 0x8000, 0x8080, 0x4080});
  Open(WriteFile("many.osn", many));
  CustomCell& cc = *table().CC;
  QLineEdit* field = cc.SpinTextField();
  const int column = table().FindColByField(Bright);
  for (const int top : {1, 40, 88, 200, 250}) {
    for (const bool up : {false, true}) {
      SCOPED_TRACE("top row " + std::to_string(top) + (up ? ", a step up" : ", a step down"));
      ClickTo(12);
      table().SetScrollPosition(top);
      const int row = table().ScrollPosition() + 1;  // the second row in view
      QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(table().model()->index(row, column)).center());
      ASSERT_EQ(table().CurrentRow, row);
      QTest::keyClicks(field, "46%");
      PointAtVersion();
      Click(up);
      QCoreApplication::processEvents();  // the table lays its rows out anew from the event loop
      EXPECT_TRUE(cc.isVisible());
      EXPECT_EQ(cc.geometry(), QRect(table().columnViewportPosition(column), table().rowViewportPosition(row) - 2,
                                     table().columnWidth(column) + 13, table().rowHeight(row) + 2));
      EXPECT_EQ(field->text(), "46%");
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_EQ(table().Cell(row, column), "46%");
      EXPECT_EQ(table().CurrentRow, row + 1);
      table().CC->Cancel();
    }
  }
}

// On the last page the rows lie flush with the table's bottom edge, so whatever
// changes the height the rows have to fill moves every row while the scroll
// position stays: a text-size step that shows or hides the horizontal scroll bar,
// or the window made a few pixels taller or shorter. The open editor moves with
// its cell through each of these: two pixels above its row, over its column.
TEST_F(TextSizeTest, TheEditorStaysOnItsCellWhenTheRowsMoveWithoutAScroll) {
  // Format 2 with the red, green and blue columns: 20 columns, which a larger
  // text makes wider than the table.
  QByteArray many = Words({255, 7, 0, 2, 3, 0});
  for (int i = 0; i < 255; ++i)
    many += Words({100, 500, 20000, 21000, 0x8000, 0x8080, 0x4080, 0x0404, 0x04FF, 0xFFFF, 0x0CFF, 0xFFFF});
  Open(WriteFile("many.osn", many));
  CustomListBox& t = table();
  CustomCell& cc = *t.CC;
  QLineEdit* field = cc.SpinTextField();
  const int column = t.FindColByField(Bright);
  const auto onItsCell = [&](int row) {
    return cc.isVisible() && cc.pos() == QPoint(t.columnViewportPosition(column), t.rowViewportPosition(row) - 2);
  };
  // Opens the editor on the row above the last, with the table on its last page.
  const auto openOnTheLastPage = [&] {
    t.SetScrollPosition(t.verticalScrollBar()->maximum());
    const int row = t.ListCount() - 2;
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.visualRect(t.model()->index(row, column)).center());
    EXPECT_EQ(t.CurrentRow, row);
    EXPECT_EQ(t.ScrollPosition(), t.verticalScrollBar()->maximum());
    QTest::keyClicks(field, "46%");
    return row;
  };

  // Text-size steps over the whole range and back, each from the last page: at
  // some of them the columns stop fitting the table's width (or fit it again) and
  // the scroll bar below them comes (or goes).
  PointAtVersion();
  ClickTo(8);
  int row = openOnTheLastPage();
  int barChanges = 0;
  for (const bool up : {true, false}) {
    for (int i = 0; i < 12; ++i) {
      t.SetScrollPosition(t.verticalScrollBar()->maximum());
      const bool bar = t.horizontalScrollBar()->isVisible();
      Click(up);
      QCoreApplication::processEvents();  // the scroll bar comes and goes from the event loop
      if (t.horizontalScrollBar()->isVisible() != bar) ++barChanges;
      SCOPED_TRACE(std::to_string(int(t.TextSize())) + "pt");
      EXPECT_TRUE(onItsCell(row)) << "editor at " << cc.y() << ", its row at " << t.rowViewportPosition(row);
    }
  }
  EXPECT_GE(barChanges, 2) << "no step on the last page showed and hid the scroll bar below the columns";
  EXPECT_EQ(field->text(), "46%");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(t.Cell(row, column), "46%");
  t.CC->Cancel();

  // The window a few pixels taller or shorter, with the scroll bar below the
  // columns shown (a large text) and hidden (a small one).
  std::set<bool> bars;
  for (const int size : {16, 8}) {
    SCOPED_TRACE(std::to_string(size) + "pt");
    ClickTo(size);
    row = openOnTheLastPage();
    bars.insert(t.horizontalScrollBar()->isVisible());
    int moves = 0;
    for (const int step : {1, 3, 2, -1, -4, -2, 5, 7, -6, -3}) {
      const int rowTop = t.rowViewportPosition(row);
      const int scroll = t.ScrollPosition();
      window->resize(window->width(), window->height() + step);
      QCoreApplication::processEvents();
      if (t.rowViewportPosition(row) != rowTop && t.ScrollPosition() == scroll) ++moves;
      EXPECT_TRUE(onItsCell(row)) << "taller by " << step << ": editor at " << cc.y() << ", its row at "
                                  << t.rowViewportPosition(row);
    }
    EXPECT_GE(moves, 5) << "the rows moved without a scroll";
    EXPECT_EQ(field->text(), "46%");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(t.Cell(row, column), "46%");
    t.CC->Cancel();
  }
  EXPECT_EQ(bars.size(), 2u) << "the scroll bar below the columns both shown and hidden";

  // Narrowed until the editor comes within ten pixels of the table's right edge,
  // the window takes the editor away; widened again, it gives it back where its
  // cell is, with what was typed.
  ClickTo(16);
  row = openOnTheLastPage();
  const int wide = window->width();
  window->resize(wide - (t.viewport()->width() - 10 - (cc.x() + cc.width())), window->height());
  QCoreApplication::processEvents();
  EXPECT_FALSE(cc.isVisible()) << "editor to " << cc.x() + cc.width() << " in a table " << t.viewport()->width()
                               << " wide";
  window->resize(wide, window->height());
  QCoreApplication::processEvents();
  EXPECT_TRUE(onItsCell(row));
  EXPECT_EQ(field->text(), "46%");
}
