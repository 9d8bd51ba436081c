// The header pop-ups: a user's choice that differs from the header rebuilds the session.
#include "WindowFixture.h"
#include "grid/CustomCell.h"
#include "session/SessionBytes.h"

#include <QComboBox>

namespace {
QByteArray WithWord(QByteArray img, int word, unsigned value) {
  img[2 * word] = char(value & 0xFF);
  img[2 * word + 1] = char(value >> 8);
  return img;
}
// The version-2 example with the first segment's time already 0, so that a
// rebuild changes only what a pop-up changes.
QByteArray SteadyV2() { return WithWord(WithWord(ExampleV2(), 6, 0), 2, 45); }

// What a user's pick in a pop-up delivers.
void Choose(QComboBox* popup, int index) {
  popup->setCurrentIndex(index);
  emit popup->activated(index);
}
}  // namespace

TEST_F(WindowTest, ColourPopupsRebuildOnlyWhenTheyDifferFromTheHeader) {
  Open(WriteFile("a.osn", SteadyV2()));
  table().StartEditingCell(1, 2);
  Choose(window->CCMPopup(), 3);  // what the header holds
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_EQ(table().CurrentRow, 1);

  // A new colour mode rebuilds, closes the editor and shows the mode's columns.
  Choose(window->CCMPopup(), 2);
  EXPECT_EQ(Globals::CurSession->Header->Value(4), 2);
  EXPECT_EQ(Globals::CurSession->Raw, WithWord(SteadyV2(), 4, 2));
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  EXPECT_EQ(table().CurrentRow, -1);
  EXPECT_FALSE(table().CC->isVisible());
  EXPECT_EQ(ShownWidth(17), 95);
  EXPECT_EQ(table().WidthActual(18), 0);
  EXPECT_EQ(window->windowTitle(), "Lumacraft - a.osn *");

  // A new global colour set keeps the editor open.
  Choose(window->CCMPopup(), 1);
  ASSERT_TRUE(window->GCSPopup()->isVisibleTo(window));
  table().StartEditingCell(1, 2);
  Choose(window->GCSPopup(), 5);  // what the header holds
  EXPECT_EQ(osnSession::UndoBuffer.size(), 2u);
  Choose(window->GCSPopup(), 9);
  EXPECT_EQ(Globals::CurSession->Header->Value(5), 9);
  EXPECT_EQ(osnSession::UndoBuffer.size(), 3u);
  EXPECT_EQ(table().CurrentRow, 1);
  EXPECT_TRUE(table().CC->isVisible());
}

TEST_F(WindowTest, VersionPopupRebuildsAgainstTheHeadersVersion) {
  // Version 0 has no row: the pop-up shows none, so picking "1" is a change.
  struct Case {
    unsigned version;
    int chosen;
    bool rebuilds;
  } cases[] = {{0, 0, true},  {0, 1, true},  {1, 0, false}, {1, 1, true},
               {2, 1, false}, {2, 0, true},  {3, 0, false}, {3, 1, false}};
  for (const Case& c : cases) {
    osnSession::UndoBuffer.clear();
    Open(WriteFile("v.osn", WithWord(SteadyV2(), 3, c.version)));
    Choose(window->OSNVerPopup(), c.chosen);
    EXPECT_EQ(osnSession::UndoBuffer.size(), c.rebuilds ? 1u : 0u) << c.version << " " << c.chosen;
    const unsigned expected = c.rebuilds ? unsigned(c.chosen + 1) : c.version;
    EXPECT_EQ(Globals::CurSession->Header->Value(3), expected);
  }
  // Version 2 to 1 lays the two segments out in 7 words each.
  Open(WriteFile("v2.osn", SteadyV2()));
  Choose(window->OSNVerPopup(), 0);
  EXPECT_EQ(Globals::CurSession->Raw.size(), (6 + 2 * 7) * 2);
  EXPECT_EQ(table().ColumnCount(), 11);
}

TEST_F(WindowTest, AfterAVersionSwitchEveryShownCellShowsWhatIsStored) {
  // Version 1 to 2 adds ten fields, stored as 0: "0%", "Sine", "N/A". Back to 1
  // they are gone, and so they come back as 0 when version 2 is chosen again.
  Open(WriteFile("v1.osn", WithWord(ExampleV1(), 6, 0)));
  for (int version : {2, 1, 2}) {
    SCOPED_TRACE(version);
    Choose(window->OSNVerPopup(), version - 1);
    const osnSession& s = *Globals::CurSession;
    ASSERT_EQ(s.Header->Value(3), version);
    ASSERT_EQ(table().ColumnCount(), version == 2 ? 21 : 11);
    for (int row = 0; row < table().ListCount(); ++row)
      for (int c = 1; c < table().ColumnCount(); ++c) {
        if (table().WidthActual(c) == 0) continue;
        const int field = table().ColumnSettings[size_t(c)].Field;
        EXPECT_EQ(table().Cell(row, c), s.Segments[size_t(row)].ValAsString(quint8(field))) << row << " " << c;
      }
    EXPECT_EQ(table().Cell(1, table().FindColByField(SWave)), version == 2 ? "Sine" : "");
  }
}
