/*
 * Draws a label at the pixel of its data point, in the graph's font at the scaled size, moved by
 * its alignment. Nothing is drawn when either coordinate has no pixel.
 */
#include "charts/TextLabel.h"

#include "charts/ChartSurface.h"
#include "charts/Graph.h"
#include "charts/core/PixelMath.h"

namespace charts {

TextLabel::TextLabel(Graph& graph) : mGraph(&graph) {}

TextLabel::TextLabel(Graph& graph, const QString& text, double xv, double yv)
    : Text(text), x(xv), y(yv), mGraph(&graph) {}

double TextLabel::ScalingFactor() const { return mGraph->ScalingFactor(); }

void TextLabel::Draw(ChartSurface& g) const {
  if (!Visible) return;
  g.SetTextFont(mGraph->TextFont);
  g.SetTextSize(float(ScalingFactor() * TextSize));
  g.SetColor(TextColor);
  const std::optional<int> px = mGraph->TryValue2PixelX(x), py = mGraph->TryValue2PixelY(y);
  if (!px || !py) return;
  const int w = TruncOr0(g.StringWidth(Text));
  const int h = TruncOr0(g.StringHeight(Text, w + 1.0));
  // A 40-pixel text that is centred moves 20 left. The height is measured wrapped at w + 1 so that
  // the line stays whole.
  const int dx = HorizontalAlignment == 1 ? TruncOr0(-w * 0.5) : HorizontalAlignment == 2 ? -w : 0;
  const int dy = VerticalAlignment == 1 ? TruncOr0(h * 0.5) : VerticalAlignment == 2 ? h : 0;
  g.DrawString(Text, double(*px + dx), double(*py + dy));
}

}  // namespace charts
