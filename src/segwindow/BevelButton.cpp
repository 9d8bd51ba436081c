/*
 * Draws the button by hand: the style's push-button bevel, sunken while pressed, then the icon,
 * then the caption with a one-pixel dark shadow, then a focus frame inset 2 pixels while focused.
 * Each setter stores its value and schedules a repaint, so a change shows at the next paint.
 */
#include "segwindow/BevelButton.h"

#include <QPainter>
#include <QStyleOptionButton>

BevelButton::BevelButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::StrongFocus); }

void BevelButton::SetIcon(const QPixmap& icon) {
  icon_ = icon;
  update();
}

void BevelButton::SetIconAlign(int align) {
  iconAlign_ = align;
  update();
}

void BevelButton::SetTextColor(QColor c) {
  textColor_ = c;
  update();
}

void BevelButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
  const QRect inside = rect().adjusted(3, 3, -3, -3);
  if (!icon_.isNull()) {
    // Align 1 stretches the picture over the area inset 3 pixels; any other value centres it at
    // its own size on the whole button, where a larger picture is cut off at the button's edges.
    if (iconAlign_ == 1) {
      p.drawPixmap(inside, icon_);
    } else {
      QRect r(QPoint(), icon_.size());
      r.moveCenter(rect().center());
      p.drawPixmap(r.topLeft(), icon_);
    }
  }
  if (!text().isEmpty()) {
    // A dark edge keeps a light caption readable on any icon.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(inside.translated(1, 1), Qt::AlignCenter, text());
    p.setPen(isEnabled() ? textColor_ : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.drawText(inside, Qt::AlignCenter, text());
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}
