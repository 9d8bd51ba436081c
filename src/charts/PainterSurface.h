#pragma once

#include "charts/ChartSurface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <map>
#include <optional>
#include <tuple>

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
  // Markers drawn once and copied: the same oval at the same sub-pixel offset looks the same.
  using OvalKey = std::tuple<bool, double, double, double, Color, double, double, bool>;
  std::map<OvalKey, QImage> mOvals;
  const std::pair<const OvalKey, QImage>* mLastOval = nullptr;
};

}  // namespace charts
