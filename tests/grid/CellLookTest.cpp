// The painting rules of the session table as a table of cases.
#include "grid/CellLook.h"
#include "session/osnSegment.h"

#include <gtest/gtest.h>

using namespace CellLook;

namespace {
// One row of the decision table: a description shown on failure, the input facts, and what Decide
// must return for them.
struct Case {
  const char* name;
  Facts facts;
  QColor fill;
  // These expect fillIsComplete, segNumFrame, drawText and normalStyle in that order; boldItalic
  // is checked against both bold and italic, since a changed cell sets the two together.
  bool complete, frame, text, normal, boldItalic;
  QColor textColour;
};

// Baseline facts for a four-row list, so rows 0 to 3 exist and row 4 already lies below the last
// row. The snapshot text is left unset and the waveform at its default, which the "unreadable
// waveform" case shows still lets a pulse width be drawn.
Facts Cell(int row, int column) {
  Facts f;
  f.row = row;
  f.column = column;
  f.listCount = 4;
  f.text = "12.50";
  return f;
}
// The facts are taken by value, so each case changes its own copy of a fresh Cell. The lambdas
// capture nothing, which is what lets them convert to this plain function pointer.
Facts With(Facts f, void (*change)(Facts&)) {
  change(f);
  return f;
}
// A default-constructed QColor is invalid; the cases use it for "no fill" and "no text colour of
// its own".
const QColor kNone;
}  // namespace

TEST(CellLook, DecisionTable) {
  const Case cases[] = {
      {"odd row: nothing of its own", Cell(1, 2), kNone, false, false, true, false, false, kNone},
      {"even row: stripe", Cell(2, 2), kStripeBackground, false, false, true, false, false, kNone},
      {"segment number: frame over the stripe, normal style", Cell(0, 0), kStripeBackground, false, true, true, true,
       false, kNone},
      {"segment number, odd row: frame only", Cell(3, 0), kNone, false, true, true, true, false, kNone},
      {"below the last row: no stripe, frame or text", Cell(4, 0), kNone, false, false, false, false, false, kNone},
      {"multi-cell selection", With(Cell(1, 2), [](Facts& f) { f.inCellSelection = true; }), kSelectedCellBackground,
       true, false, true, false, false, kSelectedCellText},
      {"selection wins over the dragged column",
       With(Cell(2, 2), [](Facts& f) { f.inCellSelection = f.headingDragged = true; }), kSelectedCellBackground, true,
       false, true, false, false, kSelectedCellText},
      {"dragged column", With(Cell(2, 5), [](Facts& f) { f.headingDragged = true; }), kDragColumnBackground, true,
       false, true, false, false, kNone},
      {"dragged column reaches below the last row", With(Cell(7, 5), [](Facts& f) { f.headingDragged = true; }),
       kDragColumnBackground, true, false, false, false, false, kNone},
      {"segment-number column never takes the drag colour",
       With(Cell(1, 0), [](Facts& f) { f.headingDragged = true; }), kNone, false, true, true, true, false, kNone},
      {"changed cell", With(Cell(1, 2), [](Facts& f) { f.showDiffs = true, f.snapshotText = "10.00"; }), kNone, false,
       false, true, false, true, kChangedCellText},
      {"changed and selected: green on the selection colour",
       With(Cell(1, 2), [](Facts& f) { f.showDiffs = f.inCellSelection = true, f.snapshotText = "10.00"; }),
       kSelectedCellBackground, true, false, true, false, true, kChangedCellText},
      {"same text but for letter case is no change",
       With(Cell(1, 2), [](Facts& f) { f.showDiffs = true, f.text = "SQUARE", f.snapshotText = "Square"; }), kNone,
       false, false, true, false, false, kNone},
      {"no highlighting while ShowDiffs is off",
       With(Cell(1, 2), [](Facts& f) { f.snapshotText = "10.00"; }), kNone, false, false, true, false, false, kNone},
      {"no snapshot segment for the row", With(Cell(1, 2), [](Facts& f) { f.showDiffs = true; }), kNone, false, false,
       true, false, false, kNone},
      {"field the snapshot's format lacks",
       With(Cell(1, 2), [](Facts& f) { f.showDiffs = true, f.snapshotText = QString(); }), kNone, false, false, true,
       false, true, kChangedCellText},
      {"pulse width of a square wave shows", With(Cell(1, 14), [](Facts& f) { f.waveform = kSquareWave; }), kNone,
       false, false, true, false, false, kNone},
      {"pulse width of an unreadable waveform shows", Cell(1, 14), kNone, false, false, true, false, false, kNone},
      {"pulse width of any other wave is hidden, also when changed",
       With(Cell(2, 14), [](Facts& f) { f.waveform = 0, f.showDiffs = true, f.snapshotText = "0%"; }),
       kStripeBackground, false, false, false, false, false, kNone},
  };
  for (const Case& c : cases) {
    // Tags every failure below with the case's name, because the loop alone would not say which
    // row failed.
    SCOPED_TRACE(c.name);
    const Look look = Decide(c.facts);
    EXPECT_EQ(look.fill, c.fill);
    EXPECT_EQ(look.fillIsComplete, c.complete);
    EXPECT_EQ(look.segNumFrame, c.frame);
    EXPECT_EQ(look.drawText, c.text);
    // Style and colour only matter for drawn text, so hidden cells skip these checks and their
    // expected style flags are never compared.
    if (!look.drawText) continue;
    EXPECT_EQ(look.normalStyle, c.normal);
    EXPECT_EQ(look.bold, c.boldItalic);
    EXPECT_EQ(look.italic, c.boldItalic);
    EXPECT_EQ(look.textColour, c.textColour);
  }
}

// Checks the field mapping for every field from -1 to 19. Only the three pulse-width fields map to
// their waveform field; every other field must give -1.
TEST(CellLook, PulseWidthGateForEveryWaveform) {
  const std::pair<int, int> pairs[] = {{LModPW, LModWave}, {SPW, SWave}, {SModPW, SModWave}};
  for (int field = -1; field < 20; ++field) {
    int expected = -1;
    for (auto [pw, wave] : pairs)
      if (field == pw) expected = wave;
    EXPECT_EQ(WaveFieldOfPulseWidth(field), expected) << field;
  }
  // Runs every known waveform name through Decide: text is drawn exactly when that waveform's name
  // is "Square".
  for (int wave = 0; wave < osnSegment::WFNames.size(); ++wave) {
    Facts f = Cell(1, 15);
    f.waveform = wave;
    EXPECT_EQ(Decide(f).drawText, osnSegment::WFNames[wave] == "Square") << wave;
  }
}

// Pins each palette constant to exact RGB values, so any change to a colour fails here rather than
// only in painted pixels.
TEST(CellLook, Colours) {
  EXPECT_EQ(QColor(8, 73, 217), kSelectedCellBackground);
  EXPECT_EQ(QColor(224, 224, 240), kDragColumnBackground);
  EXPECT_EQ(QColor(243, 246, 250), kStripeBackground);
  EXPECT_EQ(QColor(192, 192, 192), kSegNumFrame);
  EXPECT_EQ(QColor(0, 255, 0), kChangedCellText);
}
