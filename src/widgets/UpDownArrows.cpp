/*
 * Draws two triangles, one in each half of the widget and greyed when disabled, and turns a left
 * click into Up or Down by the half it lands in.
 */
#include "widgets/UpDownArrows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void UpDownArrows::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = width();
  const qreal h = height() / 2.0;
  p.setPen(QColor(0x85, 0x85, 0x85));
  p.setBrush(isEnabled() ? QColor(0x40, 0x40, 0x40) : QColor(0xB0, 0xB0, 0xB0));
  p.drawPolygon(QPolygonF({QPointF(w / 2, 2), QPointF(w - 2, h - 2), QPointF(2, h - 2)}));
  p.drawPolygon(QPolygonF({QPointF(2, h + 2), QPointF(w - 2, h + 2), QPointF(w / 2, 2 * h - 2)}));
}

void UpDownArrows::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // A click exactly on the middle line counts as Down.
  if (e->position().y() < height() / 2.0)
    emit Up();
  else
    emit Down();
}
