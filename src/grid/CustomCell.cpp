#include "grid/CustomCell.h"

#include "grid/CustomListBox.h"
#include "session/Globals.h"
#include "session/ValueText.h"
#include "session/osnSession.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kDesignedHeight = 22;  // two pixels more than a row
constexpr int kNumericExtra = 13;  // the arrows reach this far into the next column
constexpr int kListExtra = 18;
constexpr int kArrowsWidth = 18;
const QChar kTab(9), kReturn(13), kEsc(27), kUp(30), kDown(31);

// The key as the one character the editor's key handling tells keys apart by.
QString KeyText(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QString(kTab);  // Backtab is shifted by itself
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(kReturn);
    case Qt::Key_Escape: return QString(kEsc);
    case Qt::Key_Up: return QString(kUp);
    case Qt::Key_Down: return QString(kDown);
    default: return e.text();
  }
}

QToolButton* makeArrow(QWidget* parent, Qt::ArrowType type, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setArrowType(type);
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoRepeat(true);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return b;
}

QFont editorFont(qreal textSize) {
  QFont f("Courier");
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(std::max(1, qRound(textSize)));
  return f;
}
}  // namespace

CustomCell::CustomCell(CustomListBox& table) : QWidget(table.viewport()), Table(table) {
  setObjectName("CC");
  setFocusPolicy(Qt::StrongFocus);
  CreateControls();
  setGeometry(0, 0, 96, kDesignedHeight);
  hide();
}

void CustomCell::CreateControls() {
  field_ = new QLineEdit(this);
  field_->setObjectName("SpinTextField");
  field_->setAlignment(Qt::AlignRight);
  QPalette pal = field_->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  field_->setPalette(pal);
  field_->hide();

  arrows_ = new QWidget(this);
  arrows_->setObjectName("SpinUpDownArrows");
  // A click on an arrow leaves (or puts) the focus in the text field.
  arrows_->setFocusPolicy(Qt::ClickFocus);
  arrows_->setFocusProxy(field_);
  auto* column = new QVBoxLayout(arrows_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QToolButton* up = makeArrow(arrows_, Qt::UpArrow, "Up");
  QToolButton* down = makeArrow(arrows_, Qt::DownArrow, "Down");
  column->addWidget(up);
  column->addWidget(down);
  connect(up, &QToolButton::clicked, this, &CustomCell::SpinUpDownArrows_Up);
  connect(down, &QToolButton::clicked, this, &CustomCell::SpinUpDownArrows_Down);
  arrows_->hide();

  dropDown_ = new QComboBox(this);
  dropDown_->setObjectName("DropDown");
  dropDown_->hide();

  // Tab, Return, Esc and the arrow keys must reach the key handling before Qt
  // moves the focus or the child uses them.
  field_->installEventFilter(this);
  dropDown_->installEventFilter(this);
  installEventFilter(this);
}

QLineEdit* CustomCell::SpinTextField() const { return field_; }
QWidget* CustomCell::SpinUpDownArrows() const { return arrows_; }
QComboBox* CustomCell::DropDown() const { return dropDown_; }

void CustomCell::resizeEvent(QResizeEvent*) {
  // The text field ends where the column ends; the arrows overlap its last two
  // pixels and stick out one pixel above and three to the right (clipped).
  const int w = width();
  const int h = height();
  field_->setGeometry(0, 0, w - kNumericExtra, h);
  arrows_->setGeometry(w - kArrowsWidth + 3, -1, kArrowsWidth, h);
  dropDown_->setGeometry(0, 0, w, h - 1);
}

bool CustomCell::focusNextPrevChild(bool next) {
  // The focus goes back to the table itself. Passed on, the request would reach the
  // table as a Tab key, which moves its current cell and selects that row.
  if (!Table.isVisible()) return QWidget::focusNextPrevChild(next);
  Table.setFocus(Qt::OtherFocusReason);
  return true;
}

QSize CustomCell::SizeFor(int columnWidth) const {
  const int extra = CellType == ListColumn ? kListExtra : kNumericExtra;
  return {columnWidth + extra, Table.DefaultRowHeight() + 2};
}

void CustomCell::FollowTextSize() {
  dropDown_->setFont(editorFont(Table.TextSize()));
  field_->setFont(editorFont(Table.TextSize()));
  const int row = Table.CurrentRow;
  const int column = Table.CurrentColumn;
  if (row < 0 || column < 0) return;
  resize(SizeFor(Table.WidthActual(column)));
}

bool CustomCell::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto& key = static_cast<const QKeyEvent&>(*event);
  bool handled = false;
  // Shift-Tab arrives as Backtab, with or without the Shift bit.
  Qt::KeyboardModifiers modifiers = key.modifiers();
  if (key.key() == Qt::Key_Backtab) modifiers |= Qt::ShiftModifier;
  if (watched == field_) {
    handled = SpinTextField_KeyDown(KeyText(key), modifiers);
  } else if (watched == this || watched == dropDown_) {
    handled = Event_KeyDown(KeyText(key), modifiers);
    // Keys the list face does not use stay with the editor, not the table below it.
    if (watched == this) handled = true;
  }
  return handled || QWidget::eventFilter(watched, event);
}

bool CustomCell::SpinTextField_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers) {
  return HandleKeys(key, modifiers);
}

void CustomCell::SpinUpDownArrows_Up() { HandleKeys(QString(kUp), Qt::NoModifier); }
void CustomCell::SpinUpDownArrows_Down() { HandleKeys(QString(kDown), Qt::NoModifier); }

bool CustomCell::Event_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers) {
  return HandleKeys(key, modifiers);
}

void CustomCell::Activate() {
  // Hiding the child that has the focus would hand the focus on; the editor keeps it.
  if (isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
  dropDown_->hide();
  field_->hide();
  arrows_->hide();
  const int row = Table.CurrentRow;
  const int column = Table.CurrentColumn;
  if (row < 0 || column < 0) return;
  if (row >= Table.ListCount() || column >= static_cast<int>(Table.ColumnSettings.size())) return;
  const ColumnSetting& setting = Table.ColumnSettings[static_cast<size_t>(column)];
  CellType = setting.Type;
  const int width = Table.WidthActual(column);

  if (CellType == NumericColumn) {
    field_->setValidator(nullptr);
    field_->clear();
    const QString point = QRegularExpression::escape(QString(ValueText::DecimalPoint()));
    QString pattern;
    if (setting.Field <= PitchR) {
      // Hundredths: up to three whole digits and two decimals, e.g. "12.50".
      field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      pattern = "\\d{0,3}(" + point + "\\d{0,2})?";
      fmt_ = "0.00";
      max_ = Currency::FromHundredths(65535);
    } else {
      // Whole percent: up to three digits and the percent sign, e.g. "50%".
      field_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
      pattern = "\\d{0,3}%?";
      fmt_ = "0\\%";
      max_ = Currency::FromInt(100);
    }
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field_));
    field_->setText(Table.Cell(row, column));
    resize(SizeFor(width));
    field_->show();
    arrows_->show();
  } else if (CellType == ListColumn) {
    dropDown_->clear();
    const QStringList& names = setting.Field == SegCS ? osnSegment::CSNames : osnSegment::WFNames;
    dropDown_->addItems(names);
    // The value stored in the session, not the cell's text.
    const SessionPtr& s = Globals::CurSession;
    int index = ValueText::IndexOfName(names, Table.Cell(row, column));
    if (s && row < static_cast<int>(s->Segments.size()) && setting.Field >= 0)
      index = s->Segments[static_cast<size_t>(row)].Value(static_cast<quint8>(setting.Field));
    dropDown_->setCurrentIndex(index < names.size() ? index : -1);
    resize(SizeFor(width));
    dropDown_->show();
  }
  move(Table.GetColumnLeft(), Table.GetRowTop());
  Table.AutoScroll();
  dropDown_->setFont(editorFont(Table.TextSize()));
  field_->setFont(editorFont(Table.TextSize()));
  Show();
}

void CustomCell::Show() {
  setVisible(true);
  raise();
  if (CellType == ListColumn) {
    setFocus();
  } else {
    field_->setFocus();
    field_->selectAll();
  }
}

void CustomCell::Cancel() {
  Table.SelectedCells.clear();
  // The focus goes back to the table rather than to whatever control follows.
  if (isAncestorOf(QApplication::focusWidget()) || hasFocus()) Table.setFocus();
  hide();
  Table.CurrentRow = -1;
  Table.CurrentColumn = -1;
}

QString CustomCell::FormatValue(Currency value) const {
  return ValueText::FormatColumnValue(value, fmt_ == "0.00");
}

void CustomCell::Step(bool up) {
  if (CellType == NumericColumn) {
    // The bound is tested before the step, so a step may pass it by less than one
    // unit; the commit clamps.
    Currency v = ValueText::ParseNumber(field_->text());
    const Currency one = Currency::FromInt(1);
    if (up)
      v = v < max_ ? v + one : max_;
    else
      v = v > Currency() ? v - one : Currency();
    field_->setText(FormatValue(v));
  } else if (CellType == ListColumn) {
    const int i = dropDown_->currentIndex();
    if (up && i > 0) dropDown_->setCurrentIndex(i - 1);
    if (!up && i < dropDown_->count() - 1) dropDown_->setCurrentIndex(i + 1);
  }
}

bool CustomCell::HandleKeys(const QString& key, Qt::KeyboardModifiers modifiers) {
  if (key.isEmpty()) return false;
  const QChar code = key.front();
  const bool shift = modifiers & Qt::ShiftModifier;
  if (code == kTab || code == kReturn) {
    // The commit forgets the cell, so take it first.
    const int row = Table.CurrentRow;
    const int c = Table.CurrentColumn;
    Table.BeforeEdit();
    Deactivate();
    if (row < 0 || c < 0) return true;
    int targetRow = row;
    int targetColumn = c;
    if (code == kTab && !shift) {
      int i = c + 1;
      while (i < Table.ColumnCount() && Table.WidthActual(i) == 0) ++i;
      if (i < Table.ColumnCount() && Table.WidthActual(i) > 0) targetColumn = i;
    } else if (code == kTab) {
      int i = c - 1;
      while (i >= 2 && Table.WidthActual(i) == 0) --i;
      if (i >= 1 && Table.WidthActual(i) > 0) targetColumn = i;
    } else if (!shift) {
      if (row < Table.ListCount() - 1) targetRow = row + 1;
    } else if (row > 0) {
      targetRow = row - 1;
    }
    if (targetRow < Table.ListCount()) Table.StartEditingCell(targetRow, targetColumn);
    return true;
  }
  if (code == kEsc) {
    Table.SelectedCells.clear();
    Table.ReDraw();
    Activate();
    return true;
  }
  if (code == kUp || code == kDown) {
    Step(code == kUp);
    return true;
  }
  return false;
}

void CustomCell::Deactivate() {
  const int row = Table.CurrentRow;
  const int column = Table.CurrentColumn;
  if (row < 0 || column < 1) return;
  QString text;
  if (CellType == NumericColumn) {
    Currency v = ValueText::ParseNumber(field_->text());
    v = std::clamp(v, Currency(), max_);
    field_->setText(FormatValue(v));
    text = field_->text();
  } else if (CellType == ListColumn && dropDown_->currentIndex() >= 0) {
    text = dropDown_->currentText();
  } else {
    // A list with no entry chosen (its cell's value has no name) names no value:
    // nothing is written, neither its cell nor the cells selected with it.
    Cancel();
    return;
  }
  // An unchanged cell alone needs no rebuild. With other cells selected, the
  // value goes to each of them, but a cell (the edited one too) whose text
  // already equals it is not written and keeps its stored value, even one its
  // text shows inexactly: 127 and 128 both show 50% and keep their bytes.
  if (Table.SelectedCells.empty() && Table.Cell(row, column).compare(text, Qt::CaseInsensitive) == 0) {
    Cancel();
    return;
  }
  Table.SetCell(row, column, text);
  for (const SelectedCell& cell : Table.SelectedCells) Table.SetCell(cell.row, cell.column, text);
  osnSession::CommitEdit(Table.View(), osnSession::Diffs::Show);
  Cancel();
}
