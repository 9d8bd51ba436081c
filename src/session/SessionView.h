#pragma once

#include <QString>
#include <functional>
#include <memory>

class osnSession;
using SessionPtr = std::shared_ptr<osnSession>;

// What the session model needs of the window that shows the current session:
// the table of cell texts, its in-cell editor and the window's modified flag.
// The main window implements it; tests can give a small fake.
class SessionView {
 public:
  virtual ~SessionView() = default;

  // Closes the table's in-cell editor without committing.
  virtual void CancelEditing() = 0;
  // Refills the table from the session.
  virtual void FillTable(const osnSession& session) = 0;
  // Brings header controls, columns and charts in line with a newly loaded session.
  virtual void Initialize() = 0;
  // The window's modified flag; every assignment retitles the window.
  virtual void SetContentsChanged(bool modified) = 0;

  // The table of cell texts that a rebuild reads.
  virtual int RowCount() const = 0;
  virtual QString CellText(int row, int column) const = 0;
  virtual void SetCellText(int row, int column, const QString& text) = 0;
  // Screen column that shows field, among every column the table has (also those
  // beyond the shown column count); -1 when none.
  virtual int ColumnOfField(int field) const = 0;
  // Inserts a row of empty texts in front of row (RowCount() appends).
  virtual void InsertRow(int row) = 0;
  // Field index that screen column shows (-1 when none), and the column's type
  // code: 0 segment number, 1 list (names), 2 numeric.
  virtual int FieldOfColumn(int column) const = 0;
  virtual int TypeOfColumn(int column) const = 0;
  static constexpr int NumericColumnType = 2;
  // The fields of segment row whose texts, read now, would store the very values
  // they hold in session s (a bit per field, bit f for field f): a rebuild from s
  // may leave those as they stand. 0 when that is not known.
  virtual quint32 FieldsKnownToReadBack(int row, const SessionPtr& s) const {
    (void)row;
    (void)s;
    return 0;
  }
  // After a rebuild into s: in every row the texts of the fields named, read
  // now, give the values s holds.
  virtual void NoteFieldsReadBack(const SessionPtr& s, quint32 fields) {
    (void)s;
    (void)fields;
  }
  // Drops the extra cells of the multi-cell selection.
  virtual void ClearSelectedCells() = 0;
  // Difference highlighting against the newest undo snapshot.
  virtual void SetShowDiffs(bool on) = 0;

  // The three header choices: list index of the version, colour-mode and
  // colour-set pop-ups (-1 when none is chosen).
  enum HeaderChoice { VersionChoice, ColourModeChoice, ColourSetChoice };
  virtual int HeaderChoiceIndex(HeaderChoice which) const = 0;
};

namespace Globals {
// The view that shows sessions; the accessor creates the main window on first use.
void SetViewAccessor(std::function<SessionView&()> accessor);
SessionView& View();
bool HasView();
}  // namespace Globals
