#pragma once

#include "charts/core/ChartTypes.h"

#include <QString>
#include <vector>

namespace charts {

// What the charts draw on. Coordinates are pixels of the surface, y growing downward.
// The pen hangs right of and below the line it draws: a stroke of width w from (x1, y) to
// (x2, y) covers rows y to y + w - 1 and columns x1 to x2 + w - 1; outlines of rectangles and
// ovals lie inside their bounds. Strings are placed by their baseline.
class ChartSurface {
 public:
  virtual ~ChartSurface() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  void SetColor(Color c) { mColor = c; }
  Color ForeColor() const { return mColor; }
  // Pen width and height; a pen of 0 or below strokes nothing.
  void SetPenSize(double size) { mPen = size; }
  double PenWidth() const { return mPen; }
  virtual void SetAntiAlias(bool on) = 0;

  void SetTextFont(const QString& font) { mFont = font; }
  const QString& TextFont() const { return mFont; }
  void SetTextSize(float size) { mTextSize = size; }
  float TextSize() const { return mTextSize; }
  virtual double TextAscent() = 0;
  virtual double StringWidth(const QString& text) = 0;
  // The height of the text wrapped at wrapWidth.
  virtual double StringHeight(const QString& text, double wrapWidth) = 0;

  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
  virtual void DrawRect(int x, int y, int w, int h) = 0;
  virtual void FillRect(int x, int y, int w, int h) = 0;
  virtual void DrawOval(double x, double y, double w, double h) = 0;
  virtual void FillOval(double x, double y, double w, double h) = 0;
  virtual void DrawPolygon(const std::vector<PixelPoint>& corners) = 0;
  virtual void FillPolygon(const std::vector<PixelPoint>& corners) = 0;
  // One line of text. With maxWidth above 0 and condense on, a wider text is shortened.
  virtual void DrawString(const QString& text, double x, double baseline, double maxWidth = 0,
                          bool condense = false) = 0;
  // Text turned by `radians` (negative: counter-clockwise on screen, reading upwards),
  // centred along its direction on (x, y) with its baseline through the point.
  virtual void DrawRotatedString(const QString& text, const QString& font, double size, double radians,
                                 Color fill, double x, double y) = 0;

 private:
  Color mColor = 0x000000;
  double mPen = 1;
  QString mFont = QStringLiteral("Arial");
  float mTextSize = 12;
};

}  // namespace charts
