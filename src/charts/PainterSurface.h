#pragma once

#include "charts/ChartSurface.h"

#include <QFont>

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
  QFont CurrentFont() const;
  bool PrepareStroke();
  void PrepareFill();

  QPainter& mPainter;
};

}  // namespace charts
