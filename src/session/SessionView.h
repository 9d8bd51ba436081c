#pragma once

#include <QString>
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
  // Inserts in front of row a row with the field texts of row `like`, carrying
  // what row `like` carries (see SourceOfRow); its segment number stays empty
  // until a rebuild numbers the rows.
  virtual void InsertRow(int row, int like) = 0;
  // Field index that screen column shows (-1 when none), and the column's type
  // code: 0 segment number, 1 list (names), 2 numeric.
  virtual int FieldOfColumn(int column) const = 0;
  virtual int TypeOfColumn(int column) const = 0;
  static constexpr int NumericColumnType = 2;

  // Where the values of a row come from. A row that a table was filled with from a
  // session, or that a rebuild made, carries the stored values of that session's
  // segment; moving or copying the row takes them along. A rebuild stores a field
  // from its text only where the user has written the text since (a bit per
  // screen column), so a value the table shows inexactly or not at all (a percent
  // between two whole ones, a list value without a name) stays as it is.
  struct RowSource {
    qint64 segment = -1;  // -1: the row carries nothing; every field comes from its text
    quint32 writtenColumns = 0;
  };
  // What row carries of session s; nothing when the table was not filled from s,
  // nor rebuilt into it. A table that keeps no sources has every text read.
  virtual RowSource SourceOfRow(int row, const SessionPtr& s) const {
    (void)row;
    (void)s;
    return {};
  }
  // After a rebuild into s: row i carries segment i of s, and no text is written.
  virtual void NoteRebuilt(const SessionPtr& s) { (void)s; }
  // Shows in every cell not written since the texts of the values its row carries
  // of the current session: after a rebuild that laid the segments out anew.
  virtual void ShowStoredTexts() {}
  // Before the texts are read: when the user's decimal separator is no longer the
  // one they were written with, the cells not written since show their values anew.
  virtual void FollowDecimalPoint() {}
  // Drops the extra cells of the multi-cell selection.
  virtual void ClearSelectedCells() = 0;
  // Difference highlighting against the newest undo snapshot.
  virtual void SetShowDiffs(bool on) = 0;

  // The three header choices: list index of the version, colour-mode and
  // colour-set pop-ups (-1 when none is chosen).
  enum HeaderChoice { VersionChoice, ColourModeChoice, ColourSetChoice };
  virtual int HeaderChoiceIndex(HeaderChoice which) const = 0;
};
