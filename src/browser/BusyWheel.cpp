/*
 * Draws twelve spokes around the widget's centre in the text colour, each at its own opacity, and
 * moves the pattern on by one spoke every 80 ms. showEvent starts the timer and hideEvent stops
 * it, so the wheel repaints only while it is shown.
 */
#include "browser/BusyWheel.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 12;
constexpr int kPeriodMs = 80;
}  // namespace

BusyWheel::BusyWheel(QWidget* parent) : QWidget(parent) {
  turn_.setInterval(kPeriodMs);
  connect(&turn_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
  });
}

void BusyWheel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  QColor c = palette().color(QPalette::WindowText);
  for (int i = 0; i < kSpokes; ++i) {
    // The spoke at the current step is darkest; the ones behind it fade.
    c.setAlphaF(0.15 + 0.85 * ((i - step_ + kSpokes) % kSpokes) / (kSpokes - 1.0));
    p.setPen(QPen(c, std::max(1.5, side / 9), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
    p.rotate(360.0 / kSpokes);
  }
}

void BusyWheel::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  turn_.start();
}

void BusyWheel::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  turn_.stop();
}
