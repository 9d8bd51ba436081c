#pragma once

#include "charts/ChartSurface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <map>
#include <optional>
#include <functional>
#include <vector>

class QPainter;

namespace charts {

// Draws through a QPainter whose device is the surface. The QPainter pen is moved by half its
// width to the right and down, so strokes land where this interface's pen puts them.
class PainterSurface : public ChartSurface {
 public:
  explicit PainterSurface(QPainter& painter);

  int Width() const override;
  int Height() const override;
  void SetAntiAlias(bool on) override;
  double TextAscent() override;
  double StringWidth(const QString& text) override;
  double StringHeight(const QString& text, double wrapWidth) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawRect(int x, int y, int w, int h) override;
  void FillRect(int x, int y, int w, int h) override;
  void DrawOval(double x, double y, double w, double h) override;
  void FillOval(double x, double y, double w, double h) override;
  void DrawPolygon(const std::vector<PixelPoint>& corners) override;
  void FillPolygon(const std::vector<PixelPoint>& corners) override;
  void DrawString(const QString& text, double x, double baseline, double maxWidth, bool condense) override;
  void DrawRotatedString(const QString& text, const QString& font, double size, double radians, Color fill,
                         double x, double y) override;

 private:
  QFont Font(const QString& family, double pixelSize) const;
  const QFont& CurrentFont();
  const QFontMetricsF& Metrics();
  bool PrepareStroke();
  void PrepareFill();
  void Oval(double x, double y, double w, double h, bool fill);
  void Polygon(const std::vector<PixelPoint>& corners, bool fill);
  // A marker-sized shape that `paint` draws with its bounds from (0, 0) to `size`, placed at
  // `origin`. Small shapes are drawn once into an image and copied: the same shape at the same
  // sub-pixel offset looks the same wherever it lands.
  void Shape(std::vector<double> key, QPoint origin, QSizeF size, const std::function<void(QPainter&)>& paint);

  QPainter& mPainter;
  // What was last set on the painter, so that repeated calls do not set it again.
  enum class Mode { Unknown, Stroke, Fill } mMode = Mode::Unknown;
  Color mModeColor = 0;
  double mModeWidth = 0;
  // The font of the current family and size, with its metrics.
  QString mFontFamily;
  float mFontSize = -1;
  QFont mFont;
  std::optional<QFontMetricsF> mMetrics;
  std::map<std::vector<double>, QImage> mShapes;
  const std::pair<const std::vector<double>, QImage>* mLastShape = nullptr;
};

}  // namespace charts
