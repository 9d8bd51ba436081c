#include "grid/CustomListBox.h"

#include "grid/CustomCell.h"
#include "grid/SessionCellDelegate.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "session/Globals.h"
#include "session/ValueText.h"
#include "session/osnSession.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QItemSelectionModel>

CustomListBox::CustomListBox(SessionView& view, QWidget* parent) : QTableView(parent), view_(view) {
  setModel(&Model);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(DefaultRowHeight());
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
  // The segment numbers take the room their longest one needs.
  connect(&Model, &QAbstractItemModel::rowsInserted, this, [this] { ApplyWidth(0); });
  connect(&Model, &QAbstractItemModel::rowsRemoved, this, [this] { ApplyWidth(0); });
  connect(&Model, &QAbstractItemModel::modelReset, this, [this] { ApplyWidth(0); });
}

CustomListBox::~CustomListBox() = default;

void CustomListBox::SetInitialHeadings(const QStringList& headings) {
  for (int c = 0; c < SessionTableModel::kMaxColumns; ++c) Model.SetHeading(c, c < headings.size() ? headings[c] : QString());
}

void CustomListBox::SetColumnWidths(const QString& widths) {
  const QStringList list = widths.split(u',');
  for (int c = 0; c < static_cast<int>(list.size()) && c < SessionTableModel::kMaxColumns; ++c)
    SetDesignedWidth(c, list[c].trimmed().toInt());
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
  userOrder_.clear();
  for (const ColumnSetting& setting : ColumnSettings) userOrder_.push_back(setting.Field);
  CurrentRow = -1;
  CurrentColumn = -1;
  CC = new CustomCell(*this);
}

namespace {
// The shared texts that the segments of a session show, column by column.
class ShownTexts {
 public:
  using Fields = std::array<int, SessionTableModel::kMaxColumns>;
  // fieldOf: the field each column shows, -1 for none.
  ShownTexts(const osnSession& session, const Fields& fieldOf) : session_(session), fieldOf_(fieldOf) {
    // Segments inside the image are read straight from it: no read there can
    // fail. A session shown for viewing only goes through the segments, which
    // show nothing.
    inside_ = session.LayoutKnown() ? session.SegmentsInsideImage() : 0;
    image_ = reinterpret_cast<const uchar*>(session.Raw.constData());
    segsStart_ = inside_ ? static_cast<size_t>(*session.SegsStart()) : 0;
    segLength_ = static_cast<size_t>(session.SegLength());
  }
  // The texts of segment i into the field columns of texts, but those in keep (a
  // bit per column).
  void Fill(size_t i, SessionTableModel::SharedRow& texts, quint32 keep = 0) const {
    for (size_t j = 1; j < texts.size(); ++j) {
      if ((keep >> j) & 1u) continue;
      const int field = fieldOf_[j];
      if (field < 0) {
        texts[j] = nullptr;
        continue;
      }
      const auto k = static_cast<quint8>(field);
      texts[j] = i < inside_ ? &osnSegment::SharedTextOf(k, osnSegment::ValueAt(image_ + 2 * (segsStart_ + i * segLength_), k))
                             : &session_.Segments[i].SharedValAsString(k);
    }
  }

 private:
  const osnSession& session_;
  Fields fieldOf_;
  size_t inside_ = 0, segsStart_ = 0, segLength_ = 0;
  const uchar* image_ = nullptr;
};
}  // namespace

std::array<int, SessionTableModel::kMaxColumns> CustomListBox::FieldsShown(const osnSession& session) const {
  // Every column shows the field its setting names, wherever it stands, for every
  // field the layout has: the rebuild reads each field back from that column.
  const qint64 fields = session.FieldsPerSeg();
  std::array<int, SessionTableModel::kMaxColumns> fieldOf;
  fieldOf.fill(-1);
  for (size_t c = 1; c < std::min<size_t>(ColumnSettings.size(), fieldOf.size()); ++c) {
    const int field = ColumnSettings[c].Field;
    if (field >= 0 && field < fields) fieldOf[c] = field;
  }
  return fieldOf;
}

void CustomListBox::FillTable(const osnSession& session) {
  // Cells point at the shared value texts: no text is made per cell. When the
  // session is the current one, row i carries its segment i (see SessionView).
  std::vector<SessionTableModel::TableRow> rows;
  const ValueText::DecimalPointPin pin;  // one look at the number settings per fill
  if (session.Header) {
    const size_t count = std::min<size_t>(session.Header->Value(osnHeader::SegCount), session.Segments.size());
    const ShownTexts shown(session, FieldsShown(session));
    rows.resize(count);  // all null: empty texts
    for (size_t i = 0; i < count; ++i) {
      rows[i].cells[0] = &ValueText::SharedWhole(static_cast<quint16>(i));  // segment i is number i
      shown.Fill(i, rows[i].cells);
    }
  }
  Model.ReplaceAllShared(std::move(rows), Globals::CurSession.get() == &session ? Globals::CurSession : SessionPtr());
  textPoint_ = ValueText::DecimalPoint();
}

bool CustomListBox::FollowDecimalPoint() {
  const QChar point = ValueText::DecimalPoint();
  if (point == textPoint_) return false;
  textPoint_ = point;
  ShowStoredTexts();
  return true;
}

void CustomListBox::changeEvent(QEvent* e) {
  QTableView::changeEvent(e);
  if (e->type() == QEvent::LocaleChange && FollowDecimalPoint() && CC && CurrentRow >= 0) CC->Activate();
}

void CustomListBox::ShowStoredTexts(int first, int last) {
  const SessionPtr session = Globals::CurSession;
  if (!session || !session->Header) return;
  const ValueText::DecimalPointPin pin;
  const ShownTexts shown(*session, FieldsShown(*session));
  const auto count =
      static_cast<qint64>(std::min<size_t>(session->Header->Value(osnHeader::SegCount), session->Segments.size()));
  first = std::max(first, 0);
  last = std::min(last, ListCount() - 1);
  for (int row = first; row <= last; ++row) {
    const SessionView::RowSource source = Model.Source(row, session);
    if (source.segment < 0 || source.segment >= count) continue;
    SessionTableModel::SharedRow cells = Model.SharedCells(row);
    shown.Fill(static_cast<size_t>(source.segment), cells, source.writtenColumns);
    Model.ShowSharedCells(row, cells);
  }
  if (first <= last) Model.RowsShown(first, last);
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

void CustomListBox::InsertCopyOfRow(int row, int like) {
  SessionTableModel::RowTexts texts = Model.Row(like);
  texts[0].clear();  // numbered by the rebuild
  Model.InsertRow(row, texts, Model.Carried(like));
}

void CustomListBox::RemoveRow(int row) { Model.RemoveRows(row, 1); }

void CustomListBox::DeleteAllRows() { Model.ReplaceAll({}); }

void CustomListBox::SetColumnCount(int count) {
  count = std::clamp(count, 0, SessionTableModel::kMaxColumns);
  ArrangeColumns(count);
  const int before = ColumnCount();
  Model.SetColumnCount(count);
  // Columns that come back show the width recorded for them.
  for (int c = before; c < ColumnCount(); ++c) {
    if (c < static_cast<int>(ColumnSettings.size()))
      ColumnSettings[static_cast<size_t>(c)].UpdateColumn(*this, c);
    else
      ApplyWidth(c);
  }
}

int CustomListBox::WidthActual(int column) const {
  if (column < 0 || column >= ColumnCount() || isColumnHidden(column)) return 0;
  return columnWidth(column);
}

void CustomListBox::SetWidthActual(int column, int width) {
  if (column < 0 || column >= ColumnCount()) return;
  SetDesignedWidth(column, width <= 0 ? 0 : qRound(width * kDesignedTextSize / std::max<qreal>(textSize_, 1)));
  if (width > 0) setColumnWidth(column, width);
}

int CustomListBox::DesignedWidth(int column) const {
  if (column < 0 || column >= SessionTableModel::kMaxColumns) return 0;
  return designedWidths_[static_cast<size_t>(column)];
}

void CustomListBox::SetDesignedWidth(int column, int width) {
  if (column < 0 || column >= SessionTableModel::kMaxColumns) return;
  designedWidths_[static_cast<size_t>(column)] = std::max(width, 0);
  ApplyWidth(column);
}

QFont CustomListBox::ChangedCellFont() const {
  // The look of a changed cell, which the painter draws bold and italic.
  QFont f = font();
  f.setBold(true);
  f.setItalic(true);
  return f;
}

int CustomListBox::DefaultRowHeight() const {
  // The designed height at the text size, or more where the font in use needs it.
  const int text = std::max(QFontMetrics(font()).height(), QFontMetrics(ChangedCellFont()).height());
  return std::max(Scaled(kDesignedRowHeight), text + 2);
}

int CustomListBox::Scaled(int designed) const { return qRound(designed * textSize_ / kDesignedTextSize); }

int CustomListBox::TextRoom(int column) const {
  // The widest text the column can show, in either look, with the room the cell
  // painter leaves at the edges; and its heading with the heading's margins.
  const int field = column < static_cast<int>(ColumnSettings.size()) ? ColumnSettings[static_cast<size_t>(column)].Field
                                                                      : column - 1;
  QStringList texts;
  if (field < 0)
    texts << QString::number(std::max(ListCount() - 1, 0));  // the last row's number
  else if (osnSegment::IsHundredthsField(static_cast<quint8>(field)))
    texts << ValueText::FormatHundredths(65535);
  else if (osnSegment::IsPercentField(static_cast<quint8>(field)))
    texts << ValueText::FormatPercent(255);
  else
    texts = field == SegCS ? osnSegment::CSNames : osnSegment::WFNames;
  const QFontMetrics plain(font()), changed(ChangedCellFont());
  int widest = 0;
  for (const QString& t : texts) widest = std::max({widest, plain.horizontalAdvance(t), changed.horizontalAdvance(t)});
  const int margin = std::max(ColumnAlignmentOffset(column), kCellTextMargin);
  const QHeaderView* headings = horizontalHeader();
  const int headingMargins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, headings);
  return std::max(widest + 2 * margin, QFontMetrics(headings->font()).horizontalAdvance(Heading(column)) + headingMargins);
}

void CustomListBox::ApplyWidth(int column) {
  if (column < 0 || column >= ColumnCount()) return;
  const int width = designedWidths_[static_cast<size_t>(column)];
  if (width <= 0) {
    setColumnHidden(column, true);
    return;
  }
  setColumnHidden(column, false);
  // The designed width at the text size, or more where the font in use needs it.
  setColumnWidth(column, std::max({1, Scaled(width), TextRoom(column)}));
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
  // Numbers keep their room as the text grows: shown columns and rows scale with
  // it, and grow further where the font in use is taller or wider than designed
  // (the headings take their height from the font); hidden columns stay hidden.
  verticalHeader()->setDefaultSectionSize(DefaultRowHeight());
  for (int c = 0; c < ColumnCount(); ++c) ApplyWidth(c);
  if (CC && CurrentRow >= 0) CC->FollowTextSize();
  // The rows and columns take their new places now, not later from the event loop,
  // and the open editor with them.
  updateGeometries();
}
