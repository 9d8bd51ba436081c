#pragma once

#include "charts/ChartSurface.h"

#include <vector>

namespace charts {

// One call made on a RecordingSurface, with the state it was made in.
struct DrawOp {
  enum Kind { Line, Rect, FillRect, Oval, FillOval, Polygon, FillPolygon, Text, RotatedText };
  Kind kind = Line;
  Color color = 0;
  double pen = 0;
  double x = 0, y = 0, w = 0, h = 0;  // a line runs from (x, y) to (w, h)
  std::vector<PixelPoint> corners;
  QString text;
  QString font;
  float textSize = 0;
  double maxWidth = 0;
  bool condense = false;
  double radians = 0;
};

// A surface that keeps a list of what was drawn, with text measured by fixed rules: ascent
// 0.75 x size, every character 0.5 x size wide, a line 1.25 x size high.
class RecordingSurface : public ChartSurface {
 public:
  RecordingSurface(int width, int height) : mWidth(width), mHeight(height) {}

  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  void SetAntiAlias(bool on) override { AntiAlias = on; }
  double TextAscent() override { return 0.75 * TextSize(); }
  double StringWidth(const QString& text) override { return 0.5 * TextSize() * text.size(); }
  double StringHeight(const QString& text, double wrapWidth) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawRect(int x, int y, int w, int h) override { Add(DrawOp::Rect, x, y, w, h); }
  void FillRect(int x, int y, int w, int h) override { Add(DrawOp::FillRect, x, y, w, h); }
  void DrawOval(double x, double y, double w, double h) override { Add(DrawOp::Oval, x, y, w, h); }
  void FillOval(double x, double y, double w, double h) override { Add(DrawOp::FillOval, x, y, w, h); }
  void DrawPolygon(const std::vector<PixelPoint>& corners) override;
  void FillPolygon(const std::vector<PixelPoint>& corners) override;
  void DrawString(const QString& text, double x, double baseline, double maxWidth, bool condense) override;
  void DrawRotatedString(const QString& text, const QString& font, double size, double radians, Color fill,
                         double x, double y) override;

  // The calls of one kind, in order.
  std::vector<DrawOp> Ops(DrawOp::Kind kind) const;
  // The call that drew this text; null when none did.
  const DrawOp* FindText(const QString& text) const;

  std::vector<DrawOp> ops;
  bool AntiAlias = false;

 private:
  DrawOp& Add(DrawOp::Kind kind, double x, double y, double w, double h);
  int mWidth, mHeight;
};

}  // namespace charts
