#include "charts/PainterSurface.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace charts {

namespace {
QColor ToQColor(Color c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }
}  // namespace

PainterSurface::PainterSurface(QPainter& painter) : mPainter(painter) {}

int PainterSurface::Width() const { return mPainter.device() ? mPainter.device()->width() : 0; }
int PainterSurface::Height() const { return mPainter.device() ? mPainter.device()->height() : 0; }

void PainterSurface::SetAntiAlias(bool on) {
  mPainter.setRenderHint(QPainter::Antialiasing, on);
  mPainter.setRenderHint(QPainter::TextAntialiasing, on);
}

QFont PainterSurface::Font(const QString& family, double pixelSize) const {
  // Sizes are pixels of the surface; a point size for the device's resolution gives that.
  const QPaintDevice* device = mPainter.device();
  const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
  QFont font(family);
  const double points = pixelSize * 72.0 / dpi;
  font.setPointSizeF(std::isfinite(points) && points > 0 ? std::min(points, 4096.0) : 1.0);
  return font;
}

QFont PainterSurface::CurrentFont() const { return Font(TextFont(), TextSize()); }

double PainterSurface::TextAscent() { return QFontMetricsF(CurrentFont(), mPainter.device()).ascent(); }

double PainterSurface::StringWidth(const QString& text) {
  return QFontMetricsF(CurrentFont(), mPainter.device()).horizontalAdvance(text);
}

double PainterSurface::StringHeight(const QString& text, double wrapWidth) {
  const QFontMetricsF fm(CurrentFont(), mPainter.device());
  const double w = std::isfinite(wrapWidth) && wrapWidth > 0 ? wrapWidth : 1.0;
  return fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, text).height();
}

bool PainterSurface::PrepareStroke() {
  const double w = PenWidth();
  if (!(std::isfinite(w) && w > 0)) return false;
  QPen pen(ToQColor(ForeColor()));
  pen.setWidthF(w);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  mPainter.setPen(pen);
  mPainter.setBrush(Qt::NoBrush);
  return true;
}

void PainterSurface::PrepareFill() {
  mPainter.setPen(Qt::NoPen);
  mPainter.setBrush(ToQColor(ForeColor()));
}

void PainterSurface::DrawLine(int x1, int y1, int x2, int y2) {
  if (!PrepareStroke()) return;
  // The square cap adds half a pen at both ends; together with the shift this covers the pen
  // rectangle dragged from the first end to the second.
  const double h = PenWidth() / 2;
  mPainter.drawLine(QPointF(x1 + h, y1 + h), QPointF(x2 + h, y2 + h));
}

void PainterSurface::DrawRect(int x, int y, int w, int h) {
  // The frame lies inside the rectangle; four strips cover it exactly, corners included.
  const double p = std::min({PenWidth(), w / 2.0, h / 2.0});
  if (w <= 0 || h <= 0 || !(p > 0)) return;
  const QColor c = ToQColor(ForeColor());
  mPainter.fillRect(QRectF(x, y, w, p), c);
  mPainter.fillRect(QRectF(x, y + h - p, w, p), c);
  mPainter.fillRect(QRectF(x, y + p, p, h - 2 * p), c);
  mPainter.fillRect(QRectF(x + w - p, y + p, p, h - 2 * p), c);
}

void PainterSurface::FillRect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  mPainter.fillRect(QRectF(x, y, w, h), ToQColor(ForeColor()));
}

void PainterSurface::DrawOval(double x, double y, double w, double h) {
  const double p = PenWidth();
  if (!(w > 0 && h > 0) || !PrepareStroke()) return;
  mPainter.drawEllipse(QRectF(x + p / 2, y + p / 2, std::max(w - p, 0.0), std::max(h - p, 0.0)));
}

void PainterSurface::FillOval(double x, double y, double w, double h) {
  if (!(w > 0 && h > 0)) return;
  PrepareFill();
  mPainter.drawEllipse(QRectF(x, y, w, h));
}

void PainterSurface::DrawPolygon(const std::vector<PixelPoint>& corners) {
  if (corners.size() < 2 || !PrepareStroke()) return;
  const double h = PenWidth() / 2;
  QPolygonF poly;
  for (const PixelPoint& c : corners) poly << QPointF(c.x + h, c.y + h);
  mPainter.drawPolygon(poly);
}

void PainterSurface::FillPolygon(const std::vector<PixelPoint>& corners) {
  if (corners.size() < 3) return;
  PrepareFill();
  QPolygonF poly;
  for (const PixelPoint& c : corners) poly << QPointF(c.x, c.y);
  mPainter.drawPolygon(poly);
}

void PainterSurface::DrawString(const QString& text, double x, double baseline, double maxWidth,
                                bool condense) {
  if (!std::isfinite(x) || !std::isfinite(baseline) || text.isEmpty()) return;
  const QFont font = CurrentFont();
  QString shown = text;
  if (condense && maxWidth > 0) shown = QFontMetricsF(font, mPainter.device()).elidedText(text, Qt::ElideRight, maxWidth);
  mPainter.setFont(font);
  mPainter.setPen(ToQColor(ForeColor()));
  mPainter.drawText(QPointF(x, baseline), shown);
}

void PainterSurface::DrawRotatedString(const QString& text, const QString& font, double size, double radians,
                                       Color fill, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radians) || text.isEmpty()) return;
  const QFont f = Font(font, size);
  const double w = QFontMetricsF(f, mPainter.device()).horizontalAdvance(text);
  mPainter.save();
  mPainter.translate(x, y);
  mPainter.rotate(radians * 180.0 / M_PI);
  mPainter.setFont(f);
  mPainter.setPen(ToQColor(fill));
  mPainter.drawText(QPointF(-w / 2, 0), text);
  mPainter.restore();
}

}  // namespace charts
