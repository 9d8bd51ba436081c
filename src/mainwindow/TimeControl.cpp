#include "mainwindow/TimeControl.h"

#include "mainwindow/UpDownArrows.h"
#include "session/Currency.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
QLineEdit* makeField(QWidget* parent, const char* name, int left, const QString& cue) {
  auto* field = new QLineEdit("00", parent);
  field->setObjectName(name);
  field->setGeometry(left, 1, 34, 35);
  field->setMaxLength(2);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), field));
  field->setPlaceholderText(cue);
  field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont f = field->font();
  f.setPixelSize(22);
  field->setFont(f);
  QPalette pal = field->palette();
  pal.setColor(QPalette::Text, QColor(255, 0, 0));
  pal.setColor(QPalette::Base, QColor(255, 255, 255));
  field->setPalette(pal);
  field->setTextMargins(0, 0, 0, 0);
  return field;
}
}  // namespace

TimeControl::TimeControl(QWidget* parent) : QWidget(parent) {
  resize(127, 38);
  colonLabel_ = new QLabel(":  :", this);
  colonLabel_->setObjectName("ColonLabel");
  colonLabel_->setGeometry(27, 0, 61, 31);
  QFont courier("Courier");
  courier.setStyleHint(QFont::Monospace);
  courier.setPixelSize(22);
  colonLabel_->setFont(courier);
  colonLabel_->setAlignment(Qt::AlignCenter);
  timeUpDown_ = new UpDownArrows(this);
  timeUpDown_->setObjectName("TimeUpDown");
  timeUpDown_->setGeometry(112, 6, 15, 26);
  secText_ = makeField(this, "SecText", 80, "Set the Seconds");
  hrText_ = makeField(this, "HrText", 0, QString());
  minText_ = makeField(this, "MinText", 40, "Set the Minutes");
  setTabOrder(hrText_, minText_);
  setTabOrder(minText_, secText_);
}

quint16 TimeControl::Time() const {
  auto number = [](const QLineEdit* f) { return Currency::ParseLeading(f->text(), u'.').Truncated(); };
  const int64_t total = number(minText_) * 60 + number(hrText_) * 3600 + number(secText_);
  return static_cast<quint16>(total & 0xFFFF);
}

void TimeControl::SetTime(quint16 t) {
  hrText_->setText(QString::number(t / 3600).rightJustified(2, u'0'));
  minText_->setText(QString::number((t / 60) % 60).rightJustified(2, u'0'));
  secText_->setText(QString::number(t % 60).rightJustified(2, u'0'));
}
