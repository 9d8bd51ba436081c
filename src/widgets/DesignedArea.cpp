/*
 * Keeps placed controls at their designed rectangles and, on each resize, stretches or shifts them
 * by the area's difference from its designed size according to their locks. Relayout starts again
 * from each stored designed rectangle, so successive resizes never add up.
 */
#include "widgets/DesignedArea.h"

DesignedArea::DesignedArea(QSize designedSize, QWidget* parent) : QWidget(parent), designedSize_(designedSize) {
  resize(designedSize);
}

void DesignedArea::Place(QWidget* w, QRect designed, int locks, QWidget* container, QPoint containerOrigin) {
  w->setParent(container ? container : this);
  placed_.push_back({w, designed, locks, containerOrigin});
  w->setGeometry(designed.translated(-containerOrigin));
}

void DesignedArea::Relayout() {
  const int dw = width() - designedSize_.width();
  const int dh = height() - designedSize_.height();
  for (const Placed& p : placed_) {
    QRect r = p.designed;
    // Locked on both sides, a 100-wide control in an area 40 wider than designed becomes 140, and
    // shrinking never takes it below zero.
    if ((p.locks & LockLeft) && (p.locks & LockRight)) {
      r.setWidth(std::max(0, r.width() + dw));
    } else if (p.locks & LockRight) {
      r.translate(dw, 0);
    }
    if ((p.locks & LockTop) && (p.locks & LockBottom)) {
      r.setHeight(std::max(0, r.height() + dh));
    } else if (p.locks & LockBottom) {
      r.translate(0, dh);
    }
    p.widget->setGeometry(r.translated(-p.origin));
  }
}

void DesignedArea::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}
