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
  mOvals.clear();
  mLastOval = nullptr;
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

const QFont& PainterSurface::CurrentFont() {
  if (TextFont() != mFontFamily || TextSize() != mFontSize) {
    mFontFamily = TextFont();
    mFontSize = TextSize();
    mFont = Font(mFontFamily, mFontSize);
    mMetrics.reset();
  }
  return mFont;
}

const QFontMetricsF& PainterSurface::Metrics() {
  const QFont& font = CurrentFont();
  if (!mMetrics) mMetrics.emplace(font, mPainter.device());
  return *mMetrics;
}

double PainterSurface::TextAscent() { return Metrics().ascent(); }

double PainterSurface::StringWidth(const QString& text) { return Metrics().horizontalAdvance(text); }

double PainterSurface::StringHeight(const QString& text, double wrapWidth) {
  const double w = std::isfinite(wrapWidth) && wrapWidth > 0 ? wrapWidth : 1.0;
  return Metrics().boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, text).height();
}

bool PainterSurface::PrepareStroke() {
  const double w = PenWidth();
  if (!(std::isfinite(w) && w > 0)) return false;
  if (mMode == Mode::Stroke && mModeColor == ForeColor() && mModeWidth == w) return true;
  QPen pen(ToQColor(ForeColor()));
  pen.setWidthF(w);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  mPainter.setPen(pen);
  mPainter.setBrush(Qt::NoBrush);
  mMode = Mode::Stroke, mModeColor = ForeColor(), mModeWidth = w;
  return true;
}

void PainterSurface::PrepareFill() {
  if (mMode == Mode::Fill && mModeColor == ForeColor()) return;
  mPainter.setPen(Qt::NoPen);
  mPainter.setBrush(ToQColor(ForeColor()));
  mMode = Mode::Fill, mModeColor = ForeColor();
}

void PainterSurface::DrawLine(int x1, int y1, int x2, int y2) {
  if (!PrepareStroke()) return;
  // The square cap adds half a pen at both ends; together with the shift this covers the pen
  // square dragged from the first end to the second.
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

void PainterSurface::Oval(double x, double y, double w, double h, bool fill) {
  const double p = PenWidth();
  if (!(w > 0 && h > 0 && std::isfinite(x) && std::isfinite(y))) return;
  if (w > 512 || h > 512) {  // too large to keep: drawn directly
    if (fill) {
      PrepareFill();
      mPainter.drawEllipse(QRectF(x, y, w, h));
    } else if (PrepareStroke()) {
      mPainter.drawEllipse(QRectF(x + p / 2, y + p / 2, std::max(w - p, 0.0), std::max(h - p, 0.0)));
    }
    return;
  }
  if (!fill && !(std::isfinite(p) && p > 0)) return;
  const double fx = x - std::floor(x), fy = y - std::floor(y);
  const OvalKey key{fill, w, h, fill ? 0.0 : p, ForeColor(), fx, fy,
                    mPainter.testRenderHint(QPainter::Antialiasing)};
  if (mLastOval && mLastOval->first == key) {  // a run of equal markers
    mPainter.drawImage(QPointF(std::floor(x) - 1, std::floor(y) - 1), mLastOval->second);
    return;
  }
  auto it = mOvals.find(key);
  if (it == mOvals.end()) {
    if (mOvals.size() > 64) {
      mOvals.clear();
      mLastOval = nullptr;
    }
    QImage sprite(int(std::ceil(w + fx)) + 2, int(std::ceil(h + fy)) + 2, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter sp(&sprite);
    sp.setRenderHint(QPainter::Antialiasing, std::get<7>(key));
    if (fill) {
      sp.setPen(Qt::NoPen);
      sp.setBrush(ToQColor(ForeColor()));
      sp.drawEllipse(QRectF(1 + fx, 1 + fy, w, h));
    } else {
      QPen pen(ToQColor(ForeColor()));
      pen.setWidthF(p);
      sp.setPen(pen);
      sp.drawEllipse(QRectF(1 + fx + p / 2, 1 + fy + p / 2, std::max(w - p, 0.0), std::max(h - p, 0.0)));
    }
    sp.end();
    it = mOvals.emplace(key, std::move(sprite)).first;
  }
  mLastOval = &*it;
  mPainter.drawImage(QPointF(std::floor(x) - 1, std::floor(y) - 1), it->second);
}

void PainterSurface::DrawOval(double x, double y, double w, double h) { Oval(x, y, w, h, false); }

void PainterSurface::FillOval(double x, double y, double w, double h) { Oval(x, y, w, h, true); }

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
  QString shown = text;
  if (condense && maxWidth > 0) shown = Metrics().elidedText(text, Qt::ElideRight, maxWidth);
  mPainter.setFont(CurrentFont());
  mPainter.setPen(ToQColor(ForeColor()));
  mMode = Mode::Unknown;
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
