/*
 * Builds a labelled numeric field from a label, up/down arrows and a line edit, and keeps the
 * value only as the line edit's text. Arrow clicks, the Up and Down keys and leaving the field all
 * end in Validate, which clamps, rewrites the text and emits Change. Event_Open must run after the
 * designed values are set: it fixes the range, decimal separator, mask and caption, then enrols
 * the control in its SegWindow's Ctrls. A locale change rewrites the text and mask for the new
 * separator.
 */
#include "segwindow/SpinControl.h"

#include "segwindow/SegWindow.h"
#include "session/ValueText.h"
#include "widgets/UpDownArrows.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace {
constexpr QSize kDesigned(230, 22);
const QChar kUpKey(30), kDownKey(31);
}  // namespace

SpinControl::SpinControl(QWidget* parent) : QWidget(parent) {
  resize(kDesigned);
  label_ = new QLabel("Untitled", this);
  label_->setObjectName("SpinLabel");
  // The label only shows the caption, so clicks and selection go to nothing in it.
  label_->setTextInteractionFlags(Qt::NoTextInteraction);

  arrows_ = new UpDownArrows(this);
  arrows_->setObjectName("SpinArrows");
  connect(arrows_, &UpDownArrows::Down, this, &SpinControl::SpinArrows_Down);
  connect(arrows_, &UpDownArrows::Up, this, &SpinControl::SpinArrows_Up);

  text_ = new QLineEdit(this);
  text_->setObjectName("SpinText");
  QFont mono("Courier");
  mono.setStyleHint(QFont::Monospace);
  text_->setFont(mono);
  QPalette pal = text_->palette();
  pal.setColor(QPalette::Base, Qt::white);
  // Base and text colours are set outright, so the field stays black on white under any style
  // palette.
  pal.setColor(QPalette::Text, Qt::black);
  text_->setPalette(pal);
  text_->installEventFilter(this);
  // The first layout uses the designed 230 by 22 size set above.
  Relayout();
}

SpinControl::~SpinControl() { text_->removeEventFilter(this); }

void SpinControl::Relayout() {
  // Offsets from the designed size: a 174-wide spin gives dw = -56, so the arrows sit at x 159 and
  // the wide text is 64 pixels.
  const int dw = width() - kDesigned.width();
  const int dh = height() - kDesigned.height();
  label_->setGeometry(1, 0, 91, 20 + dh);
  arrows_->setGeometry(215 + dw, -1, 18, 22);
  // The narrow "PW" field has a fixed place and width whatever the control's width; a 100-wide PW
  // spin puts its arrows at x 85.
  if (narrowText_)
    text_->setGeometry(96 - 55, 0, 45, 22 + dh);
  else
    text_->setGeometry(96, 0, std::max(0, 120 + dw), 22 + dh);
  // Remembered so resizeEvent can skip a relayout when the size has not changed.
  laidOutFor_ = size();
}

void SpinControl::resizeEvent(QResizeEvent*) {
  if (size() != laidOutFor_) Relayout();
}

void SpinControl::Event_Open() {
  // Two decimals reach 655.35, the largest value a field of hundredths holds.
  max_ = Hundredths() ? Currency::FromHundredths(65535) : Currency::FromInt(100);
  point_ = ValueText::DecimalPoint();
  ApplyMask();
  text_->setAlignment(Hundredths() ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignVCenter);
  label_->setText(Label);
  narrowText_ = Label == "PW";
  Relayout();
  // Only a control whose top-level window is a SegWindow is enrolled; the window's load and commit
  // loops see only enrolled controls.
  if (auto* w = qobject_cast<SegWindow*>(window())) w->Ctrls.push_back(this);
}

void SpinControl::ApplyMask() {
  const QString point = QRegularExpression::escape(QString(point_));
  // With "." as separator this takes "655.35" or "7."; a percentage takes up to three digits and a
  // trailing "%", e.g. "50%".
  const QString mask = Hundredths() ? "\\d{0,3}(" + point + "\\d{0,2})?" : "\\d{0,3}%?";
  const QValidator* old = text_->validator();
  text_->setValidator(new QRegularExpressionValidator(QRegularExpression(mask), text_));
  // The old validator is a child of text_, so deleting it stops repeated mask changes from piling
  // validators up.
  delete old;
}

Currency SpinControl::Number() const {
  // A text not yet written in any separator (before the control opened) is read
  // in the user's present one.
  return Currency::ParseLeading(text_->text(), point_.isNull() ? ValueText::DecimalPoint() : point_);
}

Currency SpinControl::Value() const { return std::clamp(Number(), Currency(), max_); }

QString SpinControl::ValidatedText() const { return ValueText::FormatColumnValue(Value(), Hundredths()); }

void SpinControl::FollowDecimalPoint() {
  const QChar now = ValueText::DecimalPoint();
  if (point_.isNull() || now == point_) return;
  // Only numbers of hundredths have a separator; a percentage keeps its text.
  if (Hundredths()) text_->setText(QString(text_->text()).replace(point_, now));
  point_ = now;
  ApplyMask();
}

void SpinControl::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::LocaleChange) FollowDecimalPoint();
}

void SpinControl::Validate(Currency value) {
  // Clamping comes first, so "700" in a hundredths field shows as 655.35 and a negative value as
  // 0.
  value = std::clamp(value, Currency(), max_);
  // Brings point_ and the mask up to the present separator before the new text is written.
  FollowDecimalPoint();
  text_->setText(ValueText::FormatColumnValue(value, Hundredths()));
  emit Change();
}

bool SpinControl::HandleKeys(QChar key) {
  // The step starts from the unclamped text; Validate then clamps, so Up on "100%" stays at 100.
  const Currency current = Number();
  Currency step;
  if (key == kDownKey)
    step = Currency::FromInt(-1);
  else if (key == kUpKey)
    step = Currency::FromInt(1);
  else
    return false;
  // Focus moves to the field, so a later focus loss revalidates whatever is typed there next.
  text_->setFocus();
  Validate(current + step);
  return true;
}

void SpinControl::SpinArrows_Up() { HandleKeys(kUpKey); }
void SpinControl::SpinArrows_Down() { HandleKeys(kDownKey); }
bool SpinControl::SpinText_KeyDown(QChar key) { return HandleKeys(key); }
void SpinControl::SpinText_LostFocus() { Validate(Number()); }

bool SpinControl::eventFilter(QObject* watched, QEvent* e) {
  if (watched == text_) {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      // Up and Down are consumed here and never reach the line edit.
      if (key == Qt::Key_Up) return SpinText_KeyDown(kUpKey);
      if (key == Qt::Key_Down) return SpinText_KeyDown(kDownKey);
    } else if (e->type() == QEvent::FocusOut) {
      // The focus-out event still goes on to the line edit after revalidation.
      SpinText_LostFocus();
    }
  }
  return QWidget::eventFilter(watched, e);
}
