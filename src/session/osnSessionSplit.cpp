// Splitting one segment row of the session table into two.
#include "session/SessionView.h"
#include "session/ValueText.h"
#include "session/osnSession.h"

void osnSession::SplitSegment(qint64 a, SessionView& view) const {
  // Row 0 has no row above it; rows past the end are not there to split.
  if (a < 1 || a >= view.RowCount()) return;
  view.FollowDecimalPoint();  // the neighbours' numbers are read in the user's form
  const int row = static_cast<int>(a);
  // The first half starts as a copy of the row above, so that the fields it takes
  // from there (the names, and numbers whose mean is the text above) carry that
  // row's stored values; the cells written below are stored from their texts.
  view.InsertRow(row, row - 1);
  const int above = row - 1, split = row + 1;
  // Columns are visited by screen position but treated by the field and type they
  // carry, so reordered and hidden columns split the same way. Every column of a
  // field the layout has is split, also one dragged beyond the shown columns.
  constexpr int kFieldColumns = 20;
  for (int i = 1; i <= kFieldColumns; ++i) {
    const int field = view.FieldOfColumn(i);
    if (field < 0 || field >= FieldsPerSeg()) continue;
    if (field == SegTime) {
      const QString half = ValueText::FormatColumnValue(ValueText::ParseNumber(view.CellText(split, i)).DividedBy(2), true);
      view.SetCellText(row, i, half);
      view.SetCellText(split, i, half);
    } else if (view.TypeOfColumn(i) == SessionView::NumericColumnType) {
      const Currency sum = ValueText::ParseNumber(view.CellText(above, i)) + ValueText::ParseNumber(view.CellText(split, i));
      view.SetCellText(row, i, ValueText::FormatColumnValue(sum.DividedBy(2), osnSegment::IsHundredthsField(static_cast<quint8>(field))));
    } else {
      view.SetCellText(row, i, view.CellText(above, i));
    }
  }
}
