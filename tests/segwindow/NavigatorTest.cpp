/*
 * Tests the Navigator, which moves a current row through a bound list with first, previous, next
 * and last buttons and shows the row as "Segment #" plus a number. The fixture records every
 * Update and Change signal as text, so each test can check which signals came and in what order.
 * Update reports the row being left. Change reports the new row while the list still selects the
 * old one; the list's selection follows after Change. Each test binds the table with SetList after
 * opening a session, then moves with SetRow, the button actions or simulated clicks.
 */
#include "SegWindowFixture.h"
#include "platform/Resources.h"
#include "segwindow/BevelButton.h"

#include <QTest>

namespace {
class NavigatorTest : public SegWindowTest {
 protected:
  void SetUp() override {
    SegWindowTest::SetUp();
    QObject::connect(&nav, &Navigator::Update, [this] { events << QString("Update %1").arg(nav.Row()); });
    QObject::connect(&nav, &Navigator::Change, [this] {
      // -9 stands for "no list bound", kept apart from the -1 a bound list reports when nothing is
      // selected.
      events << QString("Change %1 sel %2").arg(nav.Row()).arg(nav.List() ? nav.List()->ListIndex() : -9);
    });
  }
  // Which of first, previous, next and last are enabled.
  QString Buttons() const {
    QString s;
    // Digits run first, previous, next, last; for example "0011" on row 0 means only next and last
    // are enabled.
    for (BevelButton* b : {nav.FirstButton(), nav.PrevButton(), nav.NextButton(), nav.LastButton()})
      s += b->isEnabled() ? "1" : "0";
    return s;
  }
  Navigator nav;
  QStringList events;
};
}  // namespace

TEST_F(NavigatorTest, WithoutAListEveryMoveIsIgnored) {
  nav.SetRow(0);
  nav.LastButton_Action();
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(nav.Row(), 0);
  EXPECT_EQ(nav.NavText()->text(), "Segment #");
  EXPECT_EQ(Buttons(), "0000");
}

TEST_F(NavigatorTest, MovesTellTheOwnerBeforeAndAfterAndSelectTheRow) {
  OpenSession(SessionOf(5));
  nav.SetList(&table());
  // SetList alone raises a Change at row 0 while the list selects nothing, and leaves every button
  // off and the text unnumbered until a row is set.
  EXPECT_EQ(events, QStringList({"Change 0 sel -1"}));
  EXPECT_EQ(Buttons(), "0000");
  EXPECT_EQ(nav.NavText()->text(), "Segment #");
  struct Step {
    int row;
    const char* buttons;
    const char* text;
  } steps[] = {{0, "0011", "Segment # 000"}, {4, "1100", "Segment # 004"}, {2, "1111", "Segment # 002"},
               {2, "1111", "Segment # 002"}};
  // from holds the previous row, so the expected Update names the row being left; the repeated row
  // 2 still raises both signals.
  int from = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.row);
    events.clear();
    const int before = table().ListIndex();
    nav.SetRow(s.row);
    EXPECT_EQ(events, QStringList({QString("Update %1").arg(from), QString("Change %1 sel %2").arg(s.row).arg(before)}));
    EXPECT_EQ(Buttons(), s.buttons);
    EXPECT_EQ(nav.NavText()->text(), s.text);
    EXPECT_EQ(table().ListIndex(), s.row);
    from = s.row;
  }
  // Rows outside the list change nothing and raise nothing.
  events.clear();
  for (int bad : {-1, 5, 99}) nav.SetRow(bad);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(nav.Row(), 2);
  EXPECT_EQ(nav.NavText()->text(), "Segment # 002");
}

TEST_F(NavigatorTest, ButtonsWalkTheRows) {
  OpenSession(SessionOf(10));
  nav.SetList(&table());
  nav.SetRow(3);
  events.clear();
  // Real clicks only reach enabled buttons; from row 3, previous gives Update 3, then Change 2
  // while the list still selects 3.
  QTest::mouseClick(nav.PrevButton(), Qt::LeftButton);
  EXPECT_EQ(events, QStringList({"Update 3", "Change 2 sel 3"}));
  QTest::mouseClick(nav.LastButton(), Qt::LeftButton);
  EXPECT_EQ(nav.Row(), 9);
  EXPECT_EQ(Buttons(), "1100");
  QTest::mouseClick(nav.FirstButton(), Qt::LeftButton);
  EXPECT_EQ(nav.Row(), 0);
  QTest::mouseClick(nav.NextButton(), Qt::LeftButton);
  EXPECT_EQ(nav.Row(), 1);
  // A disabled button does nothing; called anyway, a step past the end is refused.
  nav.SetRow(9);
  events.clear();
  QTest::mouseClick(nav.NextButton(), Qt::LeftButton);
  nav.NextButton_Action();
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(NavigatorTest, OneRowDisablesEveryButtonAndAnEmptyListRefusesAll) {
  OpenSession(SessionOf(1));
  nav.SetList(&table());
  nav.SetRow(0);
  EXPECT_EQ(Buttons(), "0000");
  EXPECT_EQ(nav.NavText()->text(), "Segment # 000");
  // The navigator stays bound to the emptied list, so row 0 now lies outside it.
  table().DeleteAllRows();
  events.clear();
  nav.SetRow(0);
  nav.LastButton_Action();
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(NavigatorTest, RowNumbersArePaddedToThreeDigitsAndNeverCut) {
  OpenSession(SessionOf(1300));
  nav.SetList(&table());
  // 1234 needs four digits and is shown whole, which is why the session holds 1300 segments.
  for (auto [row, text] : {std::pair{7, "Segment # 007"}, {99, "Segment # 099"}, {1234, "Segment # 1234"}}) {
    nav.SetRow(row);
    EXPECT_EQ(nav.NavText()->text(), text);
  }
}

TEST_F(NavigatorTest, ButtonPicturesAreOpenedOnceAndShared) {
  Navigator second;
  ASSERT_FALSE(Navigator::FirstIcon().isNull());
  // Equal cache keys mean both navigators hold the same pixmap data, not merely equal pictures.
  EXPECT_EQ(nav.FirstButton()->Icon().cacheKey(), second.FirstButton()->Icon().cacheKey());
  EXPECT_EQ(nav.LastButton()->Icon().cacheKey(), Navigator::LastIcon().cacheKey());
  EXPECT_EQ(nav.NextButton()->Icon().size(), QSize(12, 12));
}
