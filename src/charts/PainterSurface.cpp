/*
 * Implements the chart surface on a QPainter. Colour, pen width and text settings from the
 * ChartSurface base become Qt pens and fonts. The pen last set is remembered in mMode, so repeated
 * strokes in one colour and width set nothing new, and code that sets the pen some other way marks
 * the mode Unknown. Fonts and their metrics are rebuilt only when the family or size changes.
 * Ovals and polygons go through Shape, which paints each small distinct shape once into a cached
 * image and copies it afterwards.
 */
#include "charts/PainterSurface.h"

#include "charts/core/PixelMath.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace charts {

namespace {
// Red comes from bits 16-23, green from 8-15 and blue from 0-7, fully opaque, so 0x102030 gives
// (16, 32, 48).
QColor ToQColor(Color c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

QPen FramePen(const QColor& color, double width) {
  QPen pen(color);
  pen.setWidthF(width);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}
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
  // Without a usable resolution 72 dpi is taken, where points equal pixels. At 96 dpi a 12 px size
  // gives 12 × 72 / 96 = 9 points. The result is kept between 1 and 4096 points.
  const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
  QFont font(family);
  const double points = pixelSize * 72.0 / dpi;
  font.setPointSizeF(std::isfinite(points) && points > 0 ? std::min(points, 4096.0) : 1.0);
  return font;
}

// The starting size of -1 makes the first call with a positive size build the font. The metrics
// are dropped because they belong to the old font.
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
  // The 1e6-pixel-high box leaves the height unbounded, so every wrapped line counts. A missing or
  // non-positive wrap width becomes 1, which puts each word on its own line.
  return Metrics().boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, text).height();
}

bool PainterSurface::PrepareStroke() {
  const double w = PenWidth();
  if (!(std::isfinite(w) && w > 0)) return false;
  if (mMode == Mode::Stroke && mModeColor == ForeColor() && mModeWidth == w) return true;
  mPainter.setPen(FramePen(ToQColor(ForeColor()), w));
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
  // For a pen of 2 drawn from (0, 0) to (10, 0), h is 1, and the line (1, 1)-(11, 1) with square
  // caps covers x 0 to 12 and y 0 to 2.
  mPainter.drawLine(QPointF(x1 + h, y1 + h), QPointF(x2 + h, y2 + h));
}

void PainterSurface::DrawRect(int x, int y, int w, int h) {
  // The frame lies inside the rectangle; four strips cover it exactly, corners included.
  const double p = std::min({PenWidth(), w / 2.0, h / 2.0});
  // The frame is capped at half the size so the strips never overlap: w 10, h 3 and pen 2 give p
  // 1.5, and the side strips get height 0.
  if (w <= 0 || h <= 0 || !(p > 0)) return;
  const QColor c = ToQColor(ForeColor());
  // fillRect takes the colour directly and leaves the painter's pen and brush alone, so the mode
  // stays valid.
  mPainter.fillRect(QRectF(x, y, w, p), c);
  mPainter.fillRect(QRectF(x, y + h - p, w, p), c);
  mPainter.fillRect(QRectF(x, y + p, p, h - 2 * p), c);
  mPainter.fillRect(QRectF(x + w - p, y + p, p, h - 2 * p), c);
}

void PainterSurface::FillRect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  mPainter.fillRect(QRectF(x, y, w, h), ToQColor(ForeColor()));
}

void PainterSurface::Shape(std::vector<double> key, QPoint origin, QSizeF size,
                           const std::function<void(QPainter&)>& paint) {
  if (!(size.width() <= 512 && size.height() <= 512)) {  // too large to keep: drawn directly
    mPainter.save();
    mPainter.translate(origin);
    paint(mPainter);
    mPainter.restore();
    return;
  }
  const bool antiAlias = mPainter.testRenderHint(QPainter::Antialiasing);
  key.push_back(ForeColor());
  key.push_back(antiAlias);
  if (!mLastShape || mLastShape->first != key) {  // not the same as the marker before
    auto it = mShapes.find(key);
    if (it == mShapes.end()) {
      // At 64 cached images the cache is emptied rather than grown. mLastShape is set to the new
      // entry just below.
      if (mShapes.size() >= 64) mShapes.clear();
      // The image has a one-pixel border on each side, painting is moved in by (1, 1) and the copy
      // is placed at origin − (1, 1). This keeps antialiased edges that fall just outside the
      // bounds.
      QImage sprite(int(std::ceil(size.width())) + 2, int(std::ceil(size.height())) + 2,
                    QImage::Format_ARGB32_Premultiplied);
      sprite.fill(Qt::transparent);
      QPainter sp(&sprite);
      sp.setRenderHint(QPainter::Antialiasing, antiAlias);
      sp.translate(1, 1);
      paint(sp);
      sp.end();
      it = mShapes.emplace(std::move(key), std::move(sprite)).first;
    }
    mLastShape = &*it;
  }
  mPainter.drawImage(origin - QPoint(1, 1), mLastShape->second);
}

void PainterSurface::Oval(double x, double y, double w, double h, bool fill) {
  const double p = PenWidth();
  if (!(w > 0 && h > 0 && std::isfinite(x) && std::isfinite(y))) return;
  if (!fill && !(std::isfinite(p) && p > 0)) return;
  // The origin is the whole-pixel part of the position. The fraction, which is part of the key, is
  // reproduced inside the sprite, so 10.25 gives origin 10 and fx 0.25.
  const QPoint origin(TruncOr0(std::floor(x)), TruncOr0(std::floor(y)));
  const double fx = x - std::floor(x), fy = y - std::floor(y);
  const QColor color = ToQColor(ForeColor());
  // The key starts with 0 or 1 for a filled or an outlined oval (2 and 3 mark polygons). A fill
  // stores pen 0, so fills under any pen width share one sprite.
  Shape({fill ? 0.0 : 1.0, w, h, fill ? 0.0 : p, fx, fy}, origin, QSizeF(fx + w, fy + h), [&](QPainter& sp) {
    if (fill) {
      sp.setPen(Qt::NoPen);
      sp.setBrush(color);
      sp.drawEllipse(QRectF(fx, fy, w, h));
    } else {
      sp.setPen(FramePen(color, p));
      sp.setBrush(Qt::NoBrush);
      sp.drawEllipse(QRectF(fx + p / 2, fy + p / 2, std::max(w - p, 0.0), std::max(h - p, 0.0)));
    }
  });
}

void PainterSurface::DrawOval(double x, double y, double w, double h) { Oval(x, y, w, h, false); }

void PainterSurface::FillOval(double x, double y, double w, double h) { Oval(x, y, w, h, true); }

void PainterSurface::Polygon(const std::vector<PixelPoint>& corners, bool fill) {
  const double p = PenWidth();
  if (corners.size() < (fill ? 3u : 2u) || (!fill && !(std::isfinite(p) && p > 0))) return;
  int minX = corners[0].x, minY = corners[0].y, maxX = minX, maxY = minY;
  for (const PixelPoint& c : corners) {
    minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
  }
  // An outline reaches up to a pen beyond its corners (the shift and the mitred joins).
  const int pad = fill ? 0 : TruncOr0(std::ceil(p));
  const QPoint origin(minX - pad, minY - pad);
  std::vector<double> key{fill ? 2.0 : 3.0, fill ? 0.0 : p};
  QPolygonF poly;
  const double shift = fill ? 0 : p / 2;
  for (const PixelPoint& c : corners) {
    // Corners enter the key relative to the origin, so the same polygon drawn at another place
    // reuses the sprite.
    key.push_back(c.x - origin.x());
    key.push_back(c.y - origin.y());
    poly << QPointF(c.x - origin.x() + shift, c.y - origin.y() + shift);
  }
  const QColor color = ToQColor(ForeColor());
  // With pen 2 and corners spanning 0 to 8, pad is 2, the shifted corners lie from 3 to 11 in the
  // image and its size is 14, which leaves room for a pen past the last corner.
  Shape(std::move(key), origin, QSizeF(maxX - minX + 3.0 * pad, maxY - minY + 3.0 * pad), [&](QPainter& sp) {
    sp.setPen(fill ? QPen(Qt::NoPen) : FramePen(color, p));
    sp.setBrush(fill ? QBrush(color) : QBrush(Qt::NoBrush));
    sp.drawPolygon(poly);
  });
}

void PainterSurface::DrawPolygon(const std::vector<PixelPoint>& corners) { Polygon(corners, false); }

void PainterSurface::FillPolygon(const std::vector<PixelPoint>& corners) { Polygon(corners, true); }

void PainterSurface::DrawString(const QString& text, double x, double baseline, double maxWidth,
                                bool condense) {
  if (!std::isfinite(x) || !std::isfinite(baseline) || text.isEmpty()) return;
  QString shown = text;
  if (condense && maxWidth > 0) shown = Metrics().elidedText(text, Qt::ElideRight, maxWidth);
  mPainter.setFont(CurrentFont());
  mPainter.setPen(ToQColor(ForeColor()));
  // Setting the pen here bypasses PrepareStroke. The mode is therefore marked Unknown, so the next
  // stroke sets its pen again.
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
  // The text is centred horizontally on (x, y), with its baseline through y before rotation. save
  // and restore give back the pen, so the stroke mode stays true.
  mPainter.drawText(QPointF(-w / 2, 0), text);
  mPainter.restore();
}

}  // namespace charts
