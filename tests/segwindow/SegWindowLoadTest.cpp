/*
 * Checks that the segment detail window loads a session row into its spins and pop-ups in their
 * text forms, and shows or hides controls by the session's version and colour mode. Each test
 * opens an image built by the fixture's SessionOf, takes the window from SegWindow::Instance,
 * moves its navigator to a row and compares texts and hidden states. Shown packs the hidden state
 * of named controls into a string of 0s and 1s, so a whole side compares at once. Later tests
 * cover an unnamed stored value, no session, a window never opened, a row past the session and a
 * dragged column.
 */
#include "SegWindowFixture.h"
#include "segwindow/BevelButton.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QLabel>

namespace {
// Which of the named controls the window shows (explicitly), as 0 and 1.
QString Shown(SegWindow& w, const QStringList& names) {
  QString s;
  // Uses isHidden, so a control counts as shown even while the window itself is not on screen; the
  // characters follow the order of names.
  for (const QString& n : names) s += w.Control(n)->isHidden() ? "0" : "1";
  return s;
}
// The order of these names is the order of the characters in each expected string below.
const QStringList kColourSide = {"PopupCS", "LblCS", "SpinRed", "SpinGreen", "SpinBlue", "ChooseColorButton"};
const QStringList kWaveSide = {"PopupSWave", "LblSWave", "SpinSPW", "PopupSModWave", "LblSModWave",
                               "SpinSModPW", "PopupLModWave", "LblLModWave", "SpinLModPW"};
}  // namespace

TEST_F(SegWindowTest, LoadsEveryFieldOfTheRowInItsTextForm) {
  OpenSession(SessionOf(3, 2, 3));
  SegWindow& w = SegWindow::Instance();
  w.SegNavigator()->SetRow(2);
  // Row 2 of a three-segment session of version 2 and colour mode 3: hundredths spins show two
  // decimals, percent spins whole percents with a sign.
  EXPECT_EQ(Text(w.SpinSegTime()), "12.00");
  EXPECT_EQ(Text(w.SpinBeat()), "5.02");
  EXPECT_EQ(Text(w.SpinPitchL()), "200.00");
  EXPECT_EQ(Text(w.SpinPitchR()), "210.00");
  EXPECT_EQ(Text(w.SpinPhaseL()), "50%");
  EXPECT_EQ(Text(w.SpinPhaseS()), "25%");
  EXPECT_EQ(Text(w.SpinDepthL()), "100%");
  EXPECT_EQ(Text(w.SpinDepthS()), "0%");
  EXPECT_EQ(Text(w.SpinBright()), "20%");
  EXPECT_EQ(Text(w.SpinVolume()), "60%");
  EXPECT_EQ(w.PopupSWave()->currentText(), "Square");
  EXPECT_EQ(w.PopupSModWave()->currentText(), "Triangle");
  EXPECT_EQ(w.PopupLModWave()->currentText(), "Square");
  EXPECT_EQ(Text(w.SpinLModPW()), "50%");
  EXPECT_EQ(Text(w.SpinSPW()), "25%");
  EXPECT_EQ(Text(w.SpinSModPW()), "75%");
  EXPECT_EQ(Text(w.SpinRed()), "100%");
  EXPECT_EQ(Text(w.SpinGreen()), "50%");
  EXPECT_EQ(Text(w.SpinBlue()), "1%");
  // Square waves show their pulse widths; the modulation at Triangle does not.
  EXPECT_EQ(Shown(w, kWaveSide), "111110111");
  // Picking a waveform shows or hides its pulse width at once.
  w.PopupSModWave()->setCurrentIndex(1);
  // Item 1 of the waveform list is "Square", so the modulation's pulse width appears.
  EXPECT_FALSE(w.SpinSModPW()->isHidden());
  // Item 5 is "P. Noise", which takes no pulse width.
  w.PopupSWave()->setCurrentIndex(5);
  EXPECT_TRUE(w.SpinSPW()->isHidden());
}

// Version 1 hides both sides; version 2 shows the waveform side; mode 2 shows only the colour-set
// pop-up and its label, mode 3 only the colour spins and the button. Volume is shown in every
// case.
TEST_F(SegWindowTest, ShowsOnlyTheFieldsTheTableShows) {
  struct Case {
    unsigned version, ccm;
    const char* colourSide;  // PopupCS LblCS SpinRed SpinGreen SpinBlue ChooseColorButton
    const char* waveSide;
  } cases[] = {
      {1, 0, "000000", "000000000"},
      {2, 0, "000000", "111110111"}, {2, 1, "000000", "111110111"},
      {2, 2, "110000", "111110111"}, {2, 3, "001111", "111110111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " mode " << c.ccm);
    OpenSession(SessionOf(2, c.version, c.ccm));
    SegWindow& w = SegWindow::Instance();
    EXPECT_EQ(Shown(w, kColourSide), c.colourSide);
    EXPECT_EQ(Shown(w, kWaveSide), c.waveSide);
    EXPECT_EQ(Text(w.SpinVolume()), "60%");
    EXPECT_FALSE(w.SpinVolume()->isHidden());
    // Closing ends the window between cases; the empty-table test shows Existing() is null after a
    // close.
    w.close();
  }
}

TEST_F(SegWindowTest, ListsShowNoNameForAnUnnamedValue) {
  QByteArray img = SessionOf(2, 2, 2);
  // 12 header bytes plus one 24-byte version-2 segment is where segment 1 begins.
  img[12 + 24 + 21] = char(40);  // segment 1's colour set: 40, no such name
  img[12 + 24 + 15] = char(9);   // segment 1's sound waveform: 9
  OpenSession(img);
  SegWindow& w = SegWindow::Instance();
  w.SegNavigator()->SetRow(1);
  // A stored value with no item selects none: ListIndex is -1, the pulse width spin hides, and the
  // waveform label stays shown.
  EXPECT_EQ(w.PopupCS()->ListIndex(), -1);
  EXPECT_EQ(w.PopupSWave()->ListIndex(), -1);
  EXPECT_TRUE(w.SpinSPW()->isHidden());
  EXPECT_FALSE(w.LblSWave()->isHidden());
}

TEST_F(SegWindowTest, AnEmptyTableLoadsNothingAndCommitsNothing) {
  SegWindow& w = SegWindow::Instance();  // no session at all
  // Even without a session the window enrols its 20 controls.
  EXPECT_EQ(w.Ctrls.size(), 20);
  EXPECT_TRUE(Text(w.SpinBeat()).isEmpty());
  SegWindow::OpenOnRow(-1, *window);
  EXPECT_EQ(SegWindow::Existing(), &w);
  EXPECT_FALSE(w.isHidden());
  w.close();
  // Opening and closing with no session creates none.
  EXPECT_FALSE(Globals::CurSession);
  EXPECT_EQ(SegWindow::Existing(), nullptr);
}

TEST_F(SegWindowTest, NoListAndRowsBeyondTheSessionAreLeftAlone) {
  OpenSession(SessionOf(2));
  {
    // The navigator of a window that was never opened has no list, so change, update and the
    // last-row button must do nothing.
    SegWindow unbound(window);  // built, never opened: its navigator has no list
    unbound.SegNavigator_Change(unbound.SegNavigator());
    unbound.UpdateSession();
    unbound.SegNavigator()->LastButton_Action();
    EXPECT_TRUE(Text(unbound.SpinBeat()).isEmpty());
  }
  SegWindow& w = SegWindow::Instance();
  // A table row that the session does not have (yet) loads nothing.
  table().AddRow({"2", "1.00", "9.99"});
  w.SegNavigator()->SetRow(2);
  EXPECT_EQ(w.SegNavigator()->Row(), 2);
  // The spins keep the texts already loaded, and nothing reaches the undo buffer.
  EXPECT_EQ(Text(w.SpinBeat()), "5.00");
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
}

TEST_F(SegWindowTest, AfterAColumnDragAVersionOneSegmentLoadsOnlyTheFieldsItHas) {
  int repairs = 0;
  // Counts each repair the session reports; the destructor of uninstall clears the handler even
  // when an ASSERT ends the test early.
  osnSession::SetRepairHandler([&repairs] { ++repairs; });
  const struct Uninstall {
    ~Uninstall() { osnSession::SetRepairHandler({}); }
  } uninstall;
  // "SndWF" dragged left onto "L Phse" in a version-2 table, in one quick move.
  OpenSession(SessionOf(3, 2, 3));
  QHeaderView& header = *table().horizontalHeader();
  // The centre of section c in the header viewport's coordinates.
  const auto centre = [&header](int c) { return header.sectionViewportPosition(c) + header.sectionSize(c) / 2; };
  const int y = header.height() / 2;
  // Pressing on column 11 and releasing 2 pixels left of column 5's centre moves the section in a
  // single drag.
  QTest::mousePress(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(centre(11), y));
  QTest::mouseMove(header.viewport(), QPoint(centre(5) - 2, y));
  QTest::mouseRelease(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(centre(5) - 2, y));
  ASSERT_EQ(table().ColumnSettings[5].Field, SWave);

  // A valid version-1 file: its last segment ends the image.
  const QByteArray v1 = SessionOf(3, 1, 0);
  OpenSession(v1);
  SegWindow& w = SegWindow::Instance();
  w.SegNavigator()->SetRow(2);
  EXPECT_EQ(repairs, 0);
  // The version-1 session has no waveform field, so its pop-up stays hidden even though a column
  // for it moved.
  EXPECT_TRUE(w.PopupSWave()->isHidden());
  EXPECT_EQ(Text(w.SpinPhaseL()), "50%");
  EXPECT_FALSE(w.SpinPhaseL()->isHidden());
  EXPECT_EQ(Text(w.SpinVolume()), "60%");
  EXPECT_FALSE(w.SpinVolume()->isHidden());
  w.close();
  EXPECT_EQ(repairs, 0);
  // Loading and closing left the image byte for byte as read.
  EXPECT_EQ(Globals::CurSession->Raw, v1);
}
