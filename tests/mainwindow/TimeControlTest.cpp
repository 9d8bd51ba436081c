/*
 * Tests for the session-length control, which shows the session's length as hours, minutes and
 * seconds. Each test builds a version-1 session from a list of segment times, opens it in the
 * window fixture, and then clicks, types or steps through the fields. It then checks the field
 * texts, the time column of the table, the selection, header word 2, the undo buffer and the
 * modified flag. A step rescales every time by new length over old length, and one undo must bring
 * back the times that were there before.
 */
#include "../session/SessionBytes.h"
#include "WindowFixture.h"
#include "mainwindow/TimeControl.h"
#include "widgets/UpDownArrows.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <vector>

namespace {
// A version-1 session whose segments have these times (hundredths of a second);
// header word 2 holds the length in whole seconds, reduced to 16 bits as on disk.
QByteArray SessionOfTimes(const std::vector<unsigned>& times) {
  unsigned total = 0;
  for (unsigned t : times) total += t;
  // For {0, 1000, 2000} the total is 3000 hundredths, so header word 2 holds 30 and the control
  // shows 00:00:30.
  QByteArray img = Words({unsigned(times.size()), 7, (total / 100) & 0xFFFF, 1, 0, 0});
  // Each segment is seven words: its time first, then words that are the same for every segment.
  for (unsigned t : times) img += Words({t, 1000, 20000, 21000, 0x0080, 0xFF80, 0xCC99});
  return img;
}

class TimeControlTest : public WindowTest {
 protected:
  // The test waits for the window to be active because the focus checks after each step need real
  // keyboard focus.
  void OpenTimes(const std::vector<unsigned>& times) {
    Open(WriteFile("t.osn", SessionOfTimes(times)));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  TimeControl& control() { return *window->SessTime(); }
  // Clicks into a field as a user would; the click selects the field's text.
  void Click(QLineEdit* field) {
    // Clicking 8 pixels in from the left edge, halfway down, lands inside the text.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, field->height() / 2));
    // Lets events posted by the click be handled before the test types or presses keys.
    QCoreApplication::processEvents();
  }
  void Type(QLineEdit* field, const QString& text) {
    Click(field);
    // The click selected the field's text, so the typed text replaces it; an empty string only
    // leaves the field focused.
    QTest::keyClicks(field, text);
  }
  void ClickArrow(bool up) {
    UpDownArrows* arrows = control().TimeUpDown();
    // A click 4 pixels from the top edge hits the up arrow, and 4 pixels from the bottom edge hits
    // the down arrow.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, up ? 4 : arrows->height() - 4));
  }
  QString Shown() {
    return control().HrText()->text() + ":" + control().MinText()->text() + ":" + control().SecText()->text();
  }
  QStringList TimeCells() {
    QStringList cells;
    // The time column is looked up by its field, not by position, because the columns can be
    // reordered.
    const int col = table().FindColByField(SegTime);
    for (int row = 0; row < table().ListCount(); ++row) cells << table().Cell(row, col);
    return cells;
  }
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (int row = 0; row < table().ListCount(); ++row)
      if (table().Selected(row)) rows.push_back(row);
    return rows;
  }
  quint16 SessionLength() { return Globals::CurSession->Header->Value(2); }
};
}  // namespace

TEST_F(TimeControlTest, StepsScaleEveryTimeAndLeaveOneUndoStep) {
  enum Field { Hr, Min, Sec, None };
  struct Case {
    const char* name;
    std::vector<unsigned> times;
    Field field;       // clicked first; None leaves the control untouched
    QString typed;     // typed into that field before the step
    bool up, byArrow;  // the step: up or down, by the arrows or by the arrow key
    QString shown;
    QStringList cells;
    std::vector<int> selected;
    // Second down: the length goes from 30 s to 29 s, and 1000 becomes 1000*29/30 = 966.67, shown
    // as 9.67. Halves: 20 s typed as 29 is stepped to 30, a ratio of 1.5, so 1667 becomes 2500.5,
    // which rounds up to 25.01.
    int length;  // the rebuilt session's length in seconds
  } cases[] = {
      {"minute up", {0, 1000, 2000}, Min, "", true, false, "00:01:30", {"0.00", "30.00", "60.00"}, {}, 90},
      {"second down", {0, 1000, 2000}, Sec, "", false, false, "00:00:29", {"0.00", "9.67", "19.33"}, {}, 29},
      {"first arrow steps a minute", {0, 1000, 2000}, None, "", true, true, "00:01:30",
       {"0.00", "30.00", "60.00"}, {}, 90},
      {"arrow down by the second", {0, 1000, 2000}, Sec, "", false, true, "00:00:29",
       {"0.00", "9.67", "19.33"}, {}, 29},
      {"halves round up", {0, 333, 1667}, Sec, "29", true, false, "00:00:30", {"0.00", "5.00", "25.01"}, {}, 30},
      {"typed minutes count at the step", {0, 30000, 30000}, Min, "20", true, true, "00:21:00",
       {"0.00", "630.00", "630.00"}, {}, 1260},
      {"too long to double", {0, 40000, 2000}, Min, "13", true, false, "00:07:20",
       {"0.00", "400.00", "40.00"}, {1}, 440},
      {"first time is always zero", {3000, 4550}, Min, "", true, false, "00:01:21", {"0.00", "81.90"}, {}, 81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is rebuilt for every case, so the undo buffer and the window start empty.
    TearDown();
    SetUp();
    OpenTimes(c.times);
    const QStringList before = TimeCells();
    // The expected selections show that a step clears this and selects only the rows it could not
    // scale.
    table().SetSelected(static_cast<int>(c.times.size()) - 1, true);  // a stale selection is cleared
    QLineEdit* field = c.field == Hr    ? control().HrText()
                       : c.field == Min ? control().MinText()
                       : c.field == Sec ? control().SecText()
                                        : nullptr;
    // The None case steps by the arrows, so the key click below always has a field.
    if (field) Type(field, c.typed);
    if (!c.typed.isEmpty()) {
      EXPECT_EQ(TimeCells(), before) << "typing rescales nothing";
      EXPECT_TRUE(osnSession::UndoBuffer.empty());
    }
    if (c.byArrow)
      ClickArrow(c.up);
    else
      QTest::keyClick(field, c.up ? Qt::Key_Up : Qt::Key_Down);

    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(TimeCells(), c.cells);
    EXPECT_EQ(SelectedRows(), c.selected);
    // The first case's length is 0 + 30 + 60 = 90 s. The last case's times come out as 0 + 81.90,
    // which is stored as 81 s, and the control then shows that rebuilt length.
    EXPECT_EQ(SessionLength(), c.length);
    EXPECT_TRUE(table().ShowDiffs);
    EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
    EXPECT_TRUE(window->ContentsChanged());
    // When no field was clicked, the arrow step leaves the focus on the minutes field.
    EXPECT_EQ(QApplication::focusWidget(), field ? field : control().MinText());

    // The single undo step must restore every time, including the first time that the step forced
    // to zero.
    osnSession::Undo(*window);
    EXPECT_EQ(TimeCells(), before);
    EXPECT_TRUE(osnSession::UndoBuffer.empty());
  }
}

TEST_F(TimeControlTest, AStepThatChangesNoByteAddsNoUndoStep) {
  // One hour more would make both segments longer than a segment can be.
  OpenTimes({0, 1000, 2000});
  Click(control().HrText());
  QTest::keyClick(control().HrText(), Qt::Key_Up);
  // The hours field still shows the stepped value even though the session is unchanged.
  EXPECT_EQ(Shown(), "01:00:30");
  EXPECT_EQ(TimeCells(), QStringList({"0.00", "10.00", "20.00"}));
  EXPECT_EQ(SelectedRows(), std::vector<int>({1, 2}));
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_FALSE(window->ContentsChanged());
}

TEST_F(TimeControlTest, KeysOtherThanUpAndDownOnlyEditTheField) {
  OpenTimes({0, 1000, 2000});
  // The Up key is ignored here, so the length stays at 30 s.
  QTest::keyClick(control().SecText(), Qt::Key_Up);  // no field has had the focus yet
  EXPECT_EQ(Shown(), "00:00:30");
  Type(control().SecText(), "4x5");
  // The field drops the non-digit, so "4x5" becomes "45".
  EXPECT_EQ(control().SecText()->text(), "45");
  QTest::keyClick(control().SecText(), Qt::Key_Left);
  EXPECT_EQ(Shown(), "00:00:45");
  EXPECT_EQ(TimeCells(), QStringList({"0.00", "10.00", "20.00"}));
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  // A refresh from the session shows its real length again.
  window->Update();
  EXPECT_EQ(Shown(), "00:00:30");
}

TEST_F(TimeControlTest, LengthIsHeldWithinSixteenBitsWithoutWrapping) {
  OpenTimes({0, 1000, 2000});
  Type(control().HrText(), "99");
  // 99 hours is 356400 s, which is held at 65535.
  EXPECT_EQ(control().Time(), 65535);
  QTest::keyClick(control().HrText(), Qt::Key_Up);
  // A further step up stays at 65535 s, which is 18*3600 + 12*60 + 15.
  EXPECT_EQ(Shown(), "18:12:15");
  // Ratio 2184.5: every segment longer than 0.30 s keeps its time and is selected.
  EXPECT_EQ(TimeCells(), QStringList({"0.00", "10.00", "20.00"}));
  EXPECT_EQ(SelectedRows(), std::vector<int>({1, 2}));

  window->Update();
  EXPECT_EQ(Shown(), "00:00:30");
  Type(control().MinText(), "00");
  // 30 - 60 is held at 0 rather than wrapping, so every time becomes zero.
  QTest::keyClick(control().MinText(), Qt::Key_Down);  // 30 s less a minute stops at 0
  EXPECT_EQ(Shown(), "00:00:00");
  EXPECT_EQ(TimeCells(), QStringList({"0.00", "0.00", "0.00"}));
  EXPECT_EQ(SessionLength(), 0);
}

TEST_F(TimeControlTest, ASessionShorterThanASecondKeepsItsTimes) {
  // 40 + 50 hundredths is under one second, so the stored length is 0 and no step rescales
  // anything.
  OpenTimes({0, 40, 50});
  EXPECT_EQ(Shown(), "00:00:00");
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
    Click(control().SecText());
    QTest::keyClick(control().SecText(), key);
    EXPECT_EQ(Shown(), "00:00:00");
    EXPECT_EQ(TimeCells(), QStringList({"0.00", "0.40", "0.50"}));
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_TRUE(osnSession::UndoBuffer.empty());
  }
}

TEST_F(TimeControlTest, ASessionLongerThanTheLengthWordHoldsIsNotRescaled) {
  // 101 segments of 650.00 s: 65650 s, shown wrapped as 114 s.
  OpenTimes(std::vector<unsigned>(101, 65000));
  // 101 * 650 s = 65650 s, and 65650 - 65536 = 114 s, shown as 1:54.
  EXPECT_EQ(Shown(), "00:01:54");
  const QStringList before = TimeCells();
  table().SetSelected(3, true);
  Click(control().MinText());
  QTest::keyClick(control().MinText(), Qt::Key_Up);
  // Neither the key step nor the arrow step changes the times or the earlier selection.
  ClickArrow(false);
  EXPECT_EQ(Shown(), "00:01:54");
  EXPECT_EQ(TimeCells(), before);
  EXPECT_EQ(SelectedRows(), std::vector<int>({3}));
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_FALSE(window->ContentsChanged());
}

TEST_F(TimeControlTest, TheTimeColumnIsFoundWhereverItWasDragged) {
  OpenTimes({0, 1000, 2000});
  // Move the Time column to the far right of the settings, as a column drag would.
  auto& settings = table().ColumnSettings;
  // The column after column 0 is moved to the last position among the visible columns.
  std::rotate(settings.begin() + 1, settings.begin() + 2, settings.begin() + table().ColumnCount());
  window->FillTable(*Globals::CurSession);
  const int col = table().FindColByField(SegTime);
  ASSERT_EQ(col, table().ColumnCount() - 1);
  Click(control().MinText());
  QTest::keyClick(control().MinText(), Qt::Key_Up);
  EXPECT_EQ(TimeCells(), QStringList({"0.00", "30.00", "60.00"}));
  // Column 1 now holds Beat, and it must be unchanged by the rescale.
  EXPECT_EQ(table().Cell(1, 1), Globals::CurSession->Segments[1].ValAsString(Beat));
}

TEST_F(TimeControlTest, AVersionOneSessionShowsTheTimeColumnDraggedFarRight) {
  // "Time" moved to the far right of a version-2 table, as column drags would.
  Open(WriteFile("v2.osn", Words({1, 7, 0, 2, 0, 0, 0, 100, 20000, 21000, 0, 0, 0, 0, 0, 0, 0, 0})));
  ASSERT_EQ(table().ColumnCount(), 21);
  auto& settings = table().ColumnSettings;
  // The rotation covers every setting, so Time ends at index 20 of 21.
  std::rotate(settings.begin() + 1, settings.begin() + 2, settings.end());
  window->FillTable(*Globals::CurSession);
  ASSERT_EQ(table().FindColByField(SegTime), 20);

  OpenTimes({0, 1000, 2000});
  const int col = table().FindColByField(SegTime);
  // When a version-1 session is then opened, the found time column must lie within that table and
  // have a nonzero width.
  ASSERT_GE(col, 1);
  ASSERT_LT(col, table().ColumnCount());
  EXPECT_GT(table().WidthActual(col), 0);
  ClickArrow(true);
  EXPECT_EQ(Shown(), "00:01:30");
  EXPECT_EQ(TimeCells(), QStringList({"0.00", "30.00", "60.00"}));
  EXPECT_EQ(SessionLength(), 90);
}

namespace {
// Pixels of the designed red text (255, 0, 0) in what the control shows.
int RedPixels(QWidget* w) {
  // The widget is rendered off screen, and every pixel is counted.
  const QImage shot = w->grab().toImage();
  int red = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // The loose thresholds also count anti-aliased edges of the red glyphs.
      if (c.red() > 200 && c.green() < 90 && c.blue() < 90) ++red;
    }
  return red;
}
}  // namespace

TEST_F(TimeControlTest, WithoutASessionTheFieldsLookDisabledLikeOtherControls) {
  ASSERT_FALSE(control().isEnabled());
  // The disabled plain field is parented to the window, so it gets the same style and palette to
  // compare against.
  QLineEdit plain(window);
  plain.setEnabled(false);
  for (QLineEdit* field : {control().HrText(), control().MinText(), control().SecText()}) {
    EXPECT_EQ(RedPixels(field), 0) << field->objectName().toStdString();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base})
      EXPECT_EQ(field->palette().color(QPalette::Disabled, role), plain.palette().color(QPalette::Disabled, role))
          << field->objectName().toStdString();
  }
  QLabel plainLabel(window);
  EXPECT_EQ(control().ColonLabel()->palette().color(QPalette::Disabled, QPalette::WindowText),
            plainLabel.palette().color(QPalette::Disabled, QPalette::WindowText));

  // With a session they are red on white, as designed.
  OpenTimes({0, 6100});
  ASSERT_TRUE(control().isEnabled());
  for (QLineEdit* field : {control().HrText(), control().MinText(), control().SecText()}) {
    EXPECT_GT(RedPixels(field), 10) << field->objectName().toStdString();
    EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
  }
  EXPECT_EQ(control().ColonLabel()->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
}
