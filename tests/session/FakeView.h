/*
 * Acts as a SessionView for session tests: rows of 21 texts, where column 0 holds the segment
 * number and the other columns hold fields as fieldOfColumn maps them. FillTable writes each
 * segment's ValAsString texts for the session's fields; the rebuild reads the texts back through
 * CellText, FieldOfColumn and HeaderChoiceIndex. Counters record CancelEditing and
 * ClearSelectedCells calls, and flags record what SetContentsChanged and SetShowDiffs last set.
 * Tests edit rows, fieldOfColumn and choices directly, with -1 for a pop-up showing no item.
 */
#pragma once

#include "session/SessionView.h"
#include "session/osnSession.h"

#include <QStringList>
#include <vector>

// A table of texts with the three header choices, standing in for the main window.
class FakeView : public SessionView {
 public:
  FakeView() {
    // Column c shows field c - 1; column 0 maps to -1.
    for (int c = 0; c < 21; ++c) fieldOfColumn.push_back(c - 1);
  }
  void CancelEditing() override { ++cancels; }
  void FillTable(const osnSession& s) override {
    rows.clear();
    const int fields = int(s.FieldsPerSeg());
    for (const osnSegment& seg : s.Segments) {
      QStringList row(21);
      row[0] = QString::number(seg.SegNum);
      // Columns past the session's fields stay empty, so a version-1 row leaves its later columns
      // blank.
      for (int c = 1; c <= fields; ++c) row[c] = seg.ValAsString(quint8(fieldOfColumn[size_t(c)]));
      rows.push_back(row);
    }
  }
  void Initialize() override {}
  void SetContentsChanged(bool m) override { modified = m; }
  int RowCount() const override { return int(rows.size()); }
  QString CellText(int r, int c) const override { return rows[size_t(r)][c]; }
  void SetCellText(int r, int c, const QString& t) override { rows[size_t(r)][c] = t; }
  int ColumnOfField(int field) const override {
    for (size_t c = 0; c < fieldOfColumn.size(); ++c)
      if (fieldOfColumn[c] == field) return int(c);
    return -1;
  }
  void InsertRow(int r, int like) override {
    QStringList copy = rows[size_t(like)];
    // The copy gets no segment number of its own.
    copy[0].clear();
    rows.insert(rows.begin() + r, copy);
  }
  int FieldOfColumn(int c) const override { return fieldOfColumn[size_t(c)]; }
  int TypeOfColumn(int c) const override {
    const int f = fieldOfColumn[size_t(c)];
    if (c == 0) return 0;
    // Fields 10 to 12 and 16 report type 1; every other field reports NumericColumnType, and
    // column 0 reports type 0.
    return (f >= 10 && f <= 12) || f == 16 ? 1 : NumericColumnType;
  }
  void ClearSelectedCells() override { ++selectionClears; }
  void SetShowDiffs(bool on) override { showDiffs = on; }
  int HeaderChoiceIndex(HeaderChoice which) const override { return choices[which]; }

  // Takes the header choices from a session, as the window's pop-ups show them.
  void ChoicesFrom(const osnSession& s) {
    // Header word 3 at 2 selects version item 1; any other value selects item 0. Words 4 and 5 are
    // used as indexes as they stand.
    choices[VersionChoice] = s.Header->Value(3) == 2 ? 1 : 0;
    choices[ColourModeChoice] = s.Header->Value(4);
    choices[ColourSetChoice] = s.Header->Value(5);
  }

  std::vector<QStringList> rows;
  std::vector<int> fieldOfColumn;
  int choices[3] = {0, 0, 0};
  bool modified = false;
  bool showDiffs = false;
  int cancels = 0;
  int selectionClears = 0;
};
