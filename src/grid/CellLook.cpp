/*
 * Decides a cell's background first and its text second, from the facts alone. The text part stops
 * early for the empty area, the segment-number column and a hidden pulse width.
 */
#include "grid/CellLook.h"

#include "session/osnSegment.h"

namespace CellLook {

int WaveFieldOfPulseWidth(int field) {
  switch (field) {
    case LModPW: return LModWave;
    case SPW: return SWave;
    case SModPW: return SModWave;
    default: return -1;
  }
}

Look Decide(const Facts& f) {
  Look look;
  const bool inTable = f.row < f.listCount;

  // Background.
  if (f.inCellSelection) {
    look.fill = kSelectedCellBackground;
    look.fillIsComplete = true;
  } else if (f.column >= 1 && f.headingDragged) {
    look.fill = kDragColumnBackground;
    look.fillIsComplete = true;
  } else {
    // Even rows, row 0 included, are striped.
    if (inTable && f.row % 2 == 0) look.fill = kStripeBackground;
    look.segNumFrame = inTable && f.column == 0;
  }

  // Text.
  if (!inTable) {
    look.drawText = false;
    return look;
  }
  if (f.column < 1) {
    look.normalStyle = true;
    return look;
  }
  // A known waveform other than square hides the pulse width.
  if (f.waveform && *f.waveform != kSquareWave) {
    look.drawText = false;
    return look;
  }
  if (f.inCellSelection) look.textColour = kSelectedCellText;
  // The texts are compared case-insensitively, and a change overrides the selected-text colour.
  if (f.showDiffs && f.snapshotText && f.text.compare(*f.snapshotText, Qt::CaseInsensitive) != 0) {
    look.bold = true;
    look.italic = true;
    look.textColour = kChangedCellText;
  }
  return look;
}

}  // namespace CellLook
