#pragma once

#include <QColor>
#include <QString>
#include <optional>

// How one cell of the session table is painted, decided from plain facts so that
// the rules can be read (and tested) apart from the drawing.
namespace CellLook {

// Colours of the table.
inline const QColor kSelectedCellBackground{8, 73, 217};
inline const QColor kDragColumnBackground{224, 224, 240};
inline const QColor kStripeBackground{243, 246, 250};
inline const QColor kSegNumFrame{192, 192, 192};
inline const QColor kSelectedCellText{255, 255, 255};
inline const QColor kChangedCellText{0, 255, 0};

// The waveform field whose value decides whether a pulse-width field shows:
// LModPW follows LModWave, SPW follows SWave, SModPW follows SModWave; -1 for
// every other field.
int WaveFieldOfPulseWidth(int field);
// Value of the waveform "Square", the one waveform that has a pulse width.
constexpr int kSquareWave = 1;

// What the painter knows about one cell.
struct Facts {
  int row = 0;
  int column = 0;       // screen column; 0 is the segment-number column
  int listCount = 0;    // rows of the table; rows at or beyond it are the empty area
  bool inCellSelection = false;  // one of the multi-cell selection's cells
  bool headingDragged = false;   // column is the one whose heading is being dragged
  // For a pulse-width column: the value of its waveform in the current session;
  // nothing when it cannot be read (the value is then shown).
  std::optional<int> waveform;
  bool showDiffs = false;
  QString text;  // the cell's text in the table
  // The same cell's text in the newest undo snapshot; nothing when there is no
  // snapshot or the snapshot has no segment for this row.
  std::optional<QString> snapshotText;
};

// The decision.
struct Look {
  // Background: a fill (invalid colour: none), and whether it replaces the
  // table's own background and row highlight entirely.
  QColor fill;
  bool fillIsComplete = false;
  bool segNumFrame = false;
  // Text: whether any is drawn; whether it keeps the table's normal style (the
  // segment number); else the style below. An invalid colour keeps the normal one.
  bool drawText = true;
  bool normalStyle = false;
  bool bold = false;
  bool italic = false;
  QColor textColour;
};

Look Decide(const Facts& facts);

}  // namespace CellLook
