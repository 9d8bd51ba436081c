#include "grid/CustomListBox.h"

#include "grid/CustomCell.h"
#include "grid/SessionCellDelegate.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "session/Globals.h"
#include "session/osnSession.h"

#include <QHeaderView>
#include <QItemSelectionModel>

CustomListBox::CustomListBox(QWidget* parent) : QTableView(parent) {
  setModel(&Model);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(20);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(0);
  setSortingEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setItemDelegate(new SessionCellDelegate(*this, this));
  // Headings are dragged by our own handlers; the header's sections stay fixed.
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->viewport()->setMouseTracking(true);
  horizontalHeader()->viewport()->installEventFilter(this);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit Change(); });
}

CustomListBox::~CustomListBox() = default;

void CustomListBox::SetInitialHeadings(const QStringList& headings) {
  for (int c = 0; c < SessionTableModel::kMaxColumns; ++c) Model.SetHeading(c, c < headings.size() ? headings[c] : QString());
}

void CustomListBox::SetColumnWidths(const QString& widths) {
  DesignedWidths.clear();
  for (const QString& w : widths.split(u',')) DesignedWidths.push_back(w.trimmed().toInt());
  for (int c = 0; c < static_cast<int>(DesignedWidths.size()) && c < ColumnCount(); ++c)
    SetWidthActual(c, DesignedWidths[static_cast<size_t>(c)]);
}

void CustomListBox::Event_Open() {
  ColumnSettings.clear();
  for (int i = 0; i < ColumnCount(); ++i) {
    Qt::Alignment alignment = Qt::AlignHCenter;
    int type = NumericColumn;
    int offset = 0;
    if (i == 0) {
      type = SegNumColumn;
    } else if (i >= 1 && i <= 4) {
      alignment = Qt::AlignRight;
    } else if (i == 11 || i == 12 || i == 13 || i == 17) {
      alignment = Qt::AlignLeft;
      offset = 4;
      type = ListColumn;
    }
    SetColumnAlignment(i, alignment);
    SetColumnAlignmentOffset(i, offset);
    ColumnSetting setting(*this, i);
    setting.Type = type;
    ColumnSettings.push_back(setting);
  }
  CurrentRow = -1;
  CurrentColumn = -1;
  CC = new CustomCell(*this);
}

SessionTableModel::RowTexts CustomListBox::TextsOfSegment(const osnSession& session, size_t i) const {
  // Every column shows the field its setting names, wherever it stands, for every
  // field the layout has: the rebuild reads each field back from that column.
  const qint64 fields = session.FieldsPerSeg();
  const osnSegment& seg = session.Segments[i];
  SessionTableModel::RowTexts texts;
  texts[0] = QString::number(seg.SegNum);
  const size_t columns = std::min<size_t>(ColumnSettings.size(), SessionTableModel::kMaxColumns);
  for (size_t j = 1; j < columns; ++j) {
    const int field = ColumnSettings[j].Field;
    if (field >= 0 && field < fields) texts[j] = seg.ValAsString(static_cast<quint8>(field));
  }
  return texts;
}

void CustomListBox::FillTable(const osnSession& session) {
  std::vector<SessionTableModel::RowTexts> rows;
  if (session.Header) {
    const size_t count = std::min<size_t>(session.Header->Value(0), session.Segments.size());
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) rows.push_back(TextsOfSegment(session, i));
  }
  Model.ReplaceAll(std::move(rows));
}

void CustomListBox::RefillRows(const osnSession& session, int first, int last) {
  if (!session.Header) return;
  const int count = static_cast<int>(std::min<size_t>(session.Header->Value(0), session.Segments.size()));
  for (int row = std::max(first, 0); row <= last && row < count && row < ListCount(); ++row)
    Model.SetRow(row, TextsOfSegment(session, static_cast<size_t>(row)));
}

int CustomListBox::FindColByField(int field) const {
  const int count = std::min<int>(ColumnCount(), static_cast<int>(ColumnSettings.size()));
  for (int i = 0; i < count; ++i)
    if (ColumnSettings[static_cast<size_t>(i)].Field == field) return i;
  return -1;
}

const QString CustomListBox::SegmentLimitMessage =
    "A session holds at most 65535 segments. This one has no room for more, so nothing was added.";

bool CustomListBox::CanEditColumn(int column) const {
  const SessionPtr& s = Globals::CurSession;
  if (!s || !s->LayoutKnown() || column < 1 || column >= static_cast<int>(ColumnSettings.size())) return false;
  const int field = ColumnSettings[static_cast<size_t>(column)].Field;
  return field >= 0 && field < s->FieldsPerSeg();
}

bool CustomListBox::RoomForRows(int added) {
  if (static_cast<qint64>(ListCount()) + added <= osnSession::MaxSegments) return true;
  Platform::Beep();
  if (!limitExplained_) {
    limitExplained_ = true;
    Platform::dialogs().Message(SegmentLimitMessage, "Lumacraft", Platform::Dialogs::Icon::Information);
  }
  return false;
}

void CustomListBox::ReDraw() {
  viewport()->update();
  ShowDiffs = false;
}

void CustomListBox::AddRow(const QStringList& texts) { InsertRow(ListCount(), texts); }

void CustomListBox::InsertRow(int row, const QStringList& texts) {
  SessionTableModel::RowTexts row_texts;
  for (int c = 0; c < SessionTableModel::kMaxColumns && c < texts.size(); ++c) row_texts[static_cast<size_t>(c)] = texts[c];
  Model.InsertRow(row, row_texts);
}

void CustomListBox::RemoveRow(int row) { Model.RemoveRows(row, 1); }

void CustomListBox::DeleteAllRows() { Model.ReplaceAll({}); }

void CustomListBox::SetColumnCount(int count) {
  const int before = ColumnCount();
  Model.SetColumnCount(count);
  // Columns that come back show the width recorded for them.
  for (int c = before; c < ColumnCount(); ++c) {
    if (c < static_cast<int>(ColumnSettings.size())) {
      ColumnSettings[static_cast<size_t>(c)].UpdateColumn(*this, c);
    } else if (c < static_cast<int>(DesignedWidths.size())) {
      SetWidthActual(c, DesignedWidths[static_cast<size_t>(c)]);
    }
  }
}

int CustomListBox::WidthActual(int column) const {
  if (column < 0 || column >= ColumnCount() || isColumnHidden(column)) return 0;
  return columnWidth(column);
}

void CustomListBox::SetWidthActual(int column, int width) {
  if (column < 0 || column >= ColumnCount()) return;
  if (width <= 0) {
    setColumnHidden(column, true);
    return;
  }
  setColumnHidden(column, false);
  setColumnWidth(column, width);
}

int CustomListBox::ListIndex() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  int first = rows.front().row();
  for (const QModelIndex& i : rows) first = std::min(first, i.row());
  return first;
}

void CustomListBox::SetListIndex(int row) {
  if (row < 0 || row >= ListCount()) {
    selectionModel()->clearSelection();
    return;
  }
  selectionModel()->select(Model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool CustomListBox::Selected(int row) const { return selectionModel()->isRowSelected(row, QModelIndex()); }

void CustomListBox::SetSelected(int row, bool selected) {
  if (row < 0 || row >= ListCount()) return;
  selectionModel()->select(Model.index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                     QItemSelectionModel::Rows);
}

int CustomListBox::SelCount() const { return static_cast<int>(selectionModel()->selectedRows().size()); }

void CustomListBox::SetTextSize(qreal points) {
  textSize_ = points;
  QFont f = font();
  f.setPixelSize(std::max(1, qRound(points)));
  setFont(f);
}
