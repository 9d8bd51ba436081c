/*
 * Implements RecordingSurface, which stores each draw call as a DrawOp along with the surface
 * state current when the call was made. Every draw method goes through Add, which snapshots the
 * colour, pen and text settings, and then fills in any fields specific to the call. Ops and
 * FindText let tests query the recorded list afterwards.
 */
#include "charts/RecordingSurface.h"

#include <algorithm>
#include <cmath>

namespace charts {

// The returned reference is only valid until the next call appends to ops, because a push_back can
// reallocate the vector.
DrawOp& RecordingSurface::Add(DrawOp::Kind kind, double x, double y, double w, double h) {
  DrawOp op;
  op.kind = kind;
  op.color = ForeColor();
  op.pen = PenWidth();
  op.x = x, op.y = y, op.w = w, op.h = h;
  op.font = TextFont();
  op.textSize = TextSize();
  ops.push_back(std::move(op));
  return ops.back();
}

double RecordingSurface::StringHeight(const QString& text, double wrapWidth) {
  // The line count is the text width divided by the wrap width, rounded up, with a minimum of one.
  // For example, 8 characters at size 10 are 40 wide, and a wrap width of 15 gives 3 lines and a
  // height of 37.5. A wrap width of 0 or less means a single line.
  const double lines = wrapWidth > 0 ? std::max(1.0, std::ceil(StringWidth(text) / wrapWidth)) : 1.0;
  return 1.25 * TextSize() * lines;
}

void RecordingSurface::DrawLine(int x1, int y1, int x2, int y2) { Add(DrawOp::Line, x1, y1, x2, y2); }

void RecordingSurface::DrawPolygon(const std::vector<PixelPoint>& corners) {
  Add(DrawOp::Polygon, 0, 0, 0, 0).corners = corners;
}

void RecordingSurface::FillPolygon(const std::vector<PixelPoint>& corners) {
  Add(DrawOp::FillPolygon, 0, 0, 0, 0).corners = corners;
}

void RecordingSurface::DrawString(const QString& text, double x, double baseline, double maxWidth,
                                  bool condense) {
  // The recorded w holds the measured width of the text, so tests can check its extent.
  DrawOp& op = Add(DrawOp::Text, x, baseline, StringWidth(text), 0);
  op.text = text;
  op.maxWidth = maxWidth;
  op.condense = condense;
}

void RecordingSurface::DrawRotatedString(const QString& text, const QString& font, double size,
                                         double radians, Color fill, double x, double y) {
  // A rotated string carries its own font, size and colour, which replace the snapshot that Add
  // took.
  DrawOp& op = Add(DrawOp::RotatedText, x, y, 0, 0);
  op.text = text;
  op.font = font;
  op.textSize = float(size);
  op.color = fill;
  op.radians = radians;
}

std::vector<DrawOp> RecordingSurface::Ops(DrawOp::Kind kind) const {
  std::vector<DrawOp> out;
  std::copy_if(ops.begin(), ops.end(), std::back_inserter(out), [kind](const DrawOp& op) { return op.kind == kind; });
  return out;
}

// Both plain and rotated text are searched, and the first match in drawing order is returned.
const DrawOp* RecordingSurface::FindText(const QString& text) const {
  for (const DrawOp& op : ops)
    if ((op.kind == DrawOp::Text || op.kind == DrawOp::RotatedText) && op.text == text) return &op;
  return nullptr;
}

}  // namespace charts
