#include "mainwindow/TimeControl.h"

#include "grid/CustomListBox.h"
#include "session/Currency.h"
#include "session/Globals.h"
#include "session/ValueText.h"
#include "widgets/UpDownArrows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int kFontPixels = 22;
// Longest segment time, in hundredths of a second.
constexpr int64_t kMaxSegTime = 65535;

// The designed colours, for the enabled look only: disabled, the control looks
// like every other disabled control.
void SetEnabledColours(QWidget* w, QPalette::ColorRole textRole, const QColor& text, const QColor& base) {
  QPalette pal = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, textRole, text);
    if (base.isValid()) pal.setColor(group, QPalette::Base, base);
  }
  w->setPalette(pal);
}

QLineEdit* makeField(QWidget* parent, const char* name, int left, const QString& cue) {
  auto* field = new QLineEdit("00", parent);
  field->setObjectName(name);
  field->setGeometry(left, 1, 34, 35);
  field->setMaxLength(2);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), field));
  field->setPlaceholderText(cue);
  field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont f = field->font();
  f.setPixelSize(kFontPixels);
  field->setFont(f);
  SetEnabledColours(field, QPalette::Text, QColor(255, 0, 0), QColor(255, 255, 255));
  field->setTextMargins(0, 0, 0, 0);
  field->setFocusPolicy(Qt::StrongFocus);
  return field;
}

// The leading number of a field's text; an empty text reads as 0.
int64_t fieldNumber(const QLineEdit* field) { return Currency::ParseLeading(field->text(), u'.').Truncated(); }
}  // namespace

TimeControl::TimeControl(CustomListBox& table, QWidget* parent) : QWidget(parent), table_(table) {
  resize(127, 38);
  setFocusPolicy(Qt::NoFocus);

  colonLabel_ = new QLabel(":  :", this);
  colonLabel_->setObjectName("ColonLabel");
  colonLabel_->setGeometry(27, 0, 61, 31);
  QFont courier("Courier");
  courier.setStyleHint(QFont::Monospace);
  courier.setPixelSize(kFontPixels);
  colonLabel_->setFont(courier);
  colonLabel_->setAlignment(Qt::AlignCenter);
  SetEnabledColours(colonLabel_, QPalette::WindowText, Qt::black, QColor());
  colonLabel_->setAutoFillBackground(true);
  colonLabel_->setTextInteractionFlags(Qt::NoTextInteraction);

  timeUpDown_ = new UpDownArrows(this);
  timeUpDown_->setObjectName("TimeUpDown");
  timeUpDown_->setGeometry(112, 6, 15, 26);
  timeUpDown_->setFocusPolicy(Qt::TabFocus);
  connect(timeUpDown_, &UpDownArrows::Down, this, &TimeControl::TimeUpDown_Down);
  connect(timeUpDown_, &UpDownArrows::Up, this, &TimeControl::TimeUpDown_Up);

  secText_ = makeField(this, "SecText", 80, "Set the Seconds");
  hrText_ = makeField(this, "HrText", 0, QString());
  minText_ = makeField(this, "MinText", 40, "Set the Minutes");
  for (QLineEdit* field : {secText_, hrText_, minText_}) field->installEventFilter(this);

  setTabOrder(hrText_, minText_);
  setTabOrder(minText_, secText_);
  setTabOrder(secText_, timeUpDown_);
}

quint16 TimeControl::Time() const {
  const int64_t total = fieldNumber(minText_) * 60 + fieldNumber(hrText_) * 3600 + fieldNumber(secText_);
  return static_cast<quint16>(std::clamp<int64_t>(total, 0, kMaxTime));
}

void TimeControl::SetTime(quint16 t) {
  hrText_->setText(QString::number(t / 3600).rightJustified(2, u'0'));
  minText_->setText(QString::number((t / 60) % 60).rightJustified(2, u'0'));
  secText_->setText(QString::number(t % 60).rightJustified(2, u'0'));
}

bool TimeControl::eventFilter(QObject* watched, QEvent* e) {
  if (watched == hrText_ || watched == minText_ || watched == secText_) {
    if (e->type() == QEvent::FocusIn) {
      if (watched == hrText_) HrText_GotFocus();
      if (watched == minText_) MinText_GotFocus();
      if (watched == secText_) SecText_GotFocus();
    } else if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (watched == hrText_) return HrText_KeyDown(key);
      if (watched == minText_) return MinText_KeyDown(key);
      return SecText_KeyDown(key);
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TimeControl::FieldGotFocus(QLineEdit* field) {
  field->selectAll();
  // A click that brought the focus places the cursor after this; select again once it is done.
  QTimer::singleShot(0, field, &QLineEdit::selectAll);
  EditField = field;
}

void TimeControl::HrText_GotFocus() { FieldGotFocus(hrText_); }
void TimeControl::MinText_GotFocus() { FieldGotFocus(minText_); }
void TimeControl::SecText_GotFocus() { FieldGotFocus(secText_); }

bool TimeControl::HrText_KeyDown(int key) { return HandleKeys(key); }
bool TimeControl::MinText_KeyDown(int key) { return HandleKeys(key); }
bool TimeControl::SecText_KeyDown(int key) { return HandleKeys(key); }

void TimeControl::TimeUpDown_Down() { StepFromArrows(Qt::Key_Down); }
void TimeControl::TimeUpDown_Up() { StepFromArrows(Qt::Key_Up); }

void TimeControl::StepFromArrows(int key) {
  // An untouched control steps by one minute.
  if (!EditField) {
    minText_->setFocus();
    MinText_GotFocus();
  }
  HandleKeys(key);
}

bool TimeControl::HandleKeys(int key) {
  if (!EditField) return false;
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  // The detail window and an open cell editor commit what the user changed
  // first (the window's way in, on EditStarting); the step then scales the
  // session as they left it.
  emit EditStarting();
  // A session longer than the 16-bit length word holds shows a wrapped length;
  // scaling from it would be scaling from a wrong length, so the step is ignored.
  const SessionPtr& session = Globals::CurSession;
  if (session && session->CalcSessTime() > kMaxTime) return true;

  const int step = EditField == minText_ ? 60 : (EditField == hrText_ ? 3600 : 1);
  const int t = Time() + (key == Qt::Key_Up ? step : -step);
  SetTime(static_cast<quint16>(std::clamp(t, 0, kMaxTime)));
  ScaleSegTime();
  if (EditField) EditField->setFocus();
  return true;
}

void TimeControl::ScaleSegTime() {
  if (!EditField) return;
  const SessionPtr session = Globals::CurSession;
  if (!session) return;
  const quint32 length = session->CalcSessTime();
  if (length > kMaxTime) return;

  // A session shorter than a second has no length to scale from: its times stay.
  const Currency ratio = length == 0 ? Currency::FromInt(1) : Currency::FromInt(Time()).DividedBy(length);
  // The column the rebuild reads the times from, wherever it stands.
  const int timeColumn = table_.View().ColumnOfField(SegTime);
  for (size_t i = 0; i < session->Segments.size(); ++i) {
    const osnSegment& segment = session->Segments[i];
    const quint16 g = segment.Value(SegTime);
    // A damaged image may have started the repair path, which replaces the session.
    if (Globals::CurSession != session) return;
    const int64_t v = (ratio * g).Rounded();
    const int row = static_cast<int>(segment.SegNum);
    if (v > kMaxSegTime) {
      table_.SetSelected(row, true);
      continue;
    }
    table_.SetSelected(row, false);
    table_.SetCell(row, timeColumn, ValueText::FormatHundredths(v));
  }
  osnSession::CommitEdit(table_.View(), osnSession::Diffs::Show);
  if (length == 0 && Globals::CurSession)
    SetTime(static_cast<quint16>(std::min<quint32>(Globals::CurSession->CalcSessTime(), kMaxTime)));
}
