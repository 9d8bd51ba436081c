// The session table's painting: the look of each cell, and what the rows do not
// cover (the dragged column below the last row, the drop place of dragged rows).
#include "grid/CustomListBox.h"
#include "session/Globals.h"
#include "session/osnSession.h"

#include <QHeaderView>
#include <QPainter>

namespace {
// Segment row of session s, when field lies in its format and the whole segment
// lies inside the image: reading it can then never start the repair path from a
// repaint. Null otherwise.
const osnSegment* ReadableSegment(const osnSession& s, int row, int field) {
  if (row < 0 || static_cast<size_t>(row) >= s.Segments.size() || field < 0 || field >= s.FieldsPerSeg())
    return nullptr;
  const std::optional<quint64> start = s.SegmentStartWord(row);
  const quint64 words = static_cast<quint64>(s.Raw.size()) / 2;
  const auto length = static_cast<quint64>(s.SegLength());
  if (!start || *start > words || length > words - *start) return nullptr;
  return &s.Segments[static_cast<size_t>(row)];
}

// Text of field in the snapshot's segment row: empty for a field its format
// lacks; nothing when the snapshot has no such segment or cannot be read there.
std::optional<QString> SnapshotText(const osnSession& snapshot, int row, int field) {
  if (static_cast<size_t>(row) >= snapshot.Segments.size()) return std::nullopt;
  if (field >= snapshot.FieldsPerSeg()) return QString();
  const osnSegment* seg = ReadableSegment(snapshot, row, field);
  if (!seg) return std::nullopt;
  return seg->ValAsString(static_cast<quint8>(field));
}
}  // namespace

CellLook::Look CustomListBox::LookOfCell(int row, int column) const {
  CellLook::Facts facts;
  facts.row = row;
  facts.column = column;
  facts.listCount = ListCount();
  facts.inCellSelection = IsCellSelected(row, column);
  facts.headingDragged = column == DragCol && HeadingDragging();
  const int field = column >= 0 && column < static_cast<int>(ColumnSettings.size())
                        ? ColumnSettings[static_cast<size_t>(column)].Field
                        : -1;
  if (row >= 0 && row < facts.listCount && field >= 0) {
    const int wave = CellLook::WaveFieldOfPulseWidth(field);
    if (wave >= 0 && Globals::CurSession)
      if (const osnSegment* seg = ReadableSegment(*Globals::CurSession, row, wave))
        facts.waveform = seg->Value(static_cast<quint8>(wave));
    if (ShowDiffs && !osnSession::UndoBuffer.empty()) {
      facts.showDiffs = true;
      facts.text = Cell(row, column);
      facts.snapshotText = SnapshotText(*osnSession::UndoBuffer.back(), row, field);
    }
  }
  return CellLook::Decide(facts);
}

void CustomListBox::paintEvent(QPaintEvent* e) {
  QTableView::paintEvent(e);
  QPainter p(viewport());
  const int rows = ListCount();
  const int below = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
  const int height = viewport()->height();
  if (below < height) {
    for (int c = 0; c < ColumnCount(); ++c) {
      if (isColumnHidden(c)) continue;
      const CellLook::Look look = LookOfCell(rows, c);
      if (look.fill.isValid())
        p.fillRect(QRect(columnViewportPosition(c), below, columnWidth(c), height - below), look.fill);
    }
  }
  if (rowDragging_ && dropRow_ >= 0) {
    const int y = dropRow_ < rows ? rowViewportPosition(dropRow_) : below;
    p.fillRect(QRect(0, y - 1, viewport()->width(), 2), palette().brush(QPalette::Active, QPalette::Highlight));
  }
}
