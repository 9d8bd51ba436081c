// Drawing of a graph: margins from the texts, box, grid, frame, ticks, labels, captions,
// then traces, legend and text labels.
#include "charts/ChartSurface.h"
#include "charts/Graph.h"
#include "charts/Legend.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"
#include "charts/core/Layout.h"
#include "charts/core/PixelMath.h"

#include <algorithm>

namespace charts {

namespace {
constexpr Color kSelectionColor = Trace::kSelectionColor;
// The y caption reads upwards.
constexpr double kQuarterTurn = -1.5707963268;
}  // namespace

void Graph::Draw(ChartSurface& g) {
  const double sf = ScalingFactor();
  auto textSize = [&](int size) { g.SetTextSize(float(sf * size)); };
  g.SetTextFont(TextFont);
  g.SetPenSize(sf);

  MarginInput in;
  in.sf = sf;
  textSize(TitleSize);
  in.title = !Title.isEmpty();
  in.titleAscent = g.TextAscent();
  textSize(AxisLabelSize);
  in.xLabel = !XLabel.isEmpty();
  in.yLabel = !YLabel.isEmpty();
  in.axisLabelAscent = g.TextAscent();
  textSize(TickLabelSize);
  in.tickLabelAscent = g.TextAscent();
  in.xTickLabels = XTickLabel.size() >= 2;
  in.yTickLabels = YTickLabel.size() >= 2;
  if (in.yTickLabels)
    for (const QString& label : YTickLabel) in.widestYTickLabel = std::max(in.widestYTickLabel, TruncOr0(g.StringWidth(label)));
  const Margins m = ComputeMargins(in);
  mMarginLeft = m.left, mMarginTop = m.top, mMarginRight = m.right, mMarginBottom = m.bottom;

  const PixelRect box{mLeft + m.left, mTop + m.top, mWidth - m.left - m.right, mHeight - m.top - m.bottom};
  BoxDimensions = {box.left, box.top, box.width, box.height};

  if (GraphSelected) {
    g.SetColor(kSelectionColor);
    g.SetPenSize(3 * sf);
    g.DrawRect(mLeft, mTop, mWidth, mHeight);
    g.SetPenSize(sf);
  }
  g.SetColor(TextColor);
  if (in.title) {
    textSize(TitleSize);
    g.DrawString(Title, mLeft + mWidth * 0.5 - g.StringWidth(Title) * 0.5, box.top - 10);
  }
  // A cell too small for a plot box shows its title only.
  if (box.width <= 0 || box.height <= 0) return;

  if (Box) {
    g.SetColor(BoxColor);
    g.FillRect(box.left, box.top, box.width, box.height);
  }
  DrawGridAndTicks(g, box);
  DrawCaptions(g, box, TruncOr0(20 * sf));

  for (size_t i = 0; i < mTraces.size(); ++i) mTraces[i]->Draw(g);
  if (mLegend) mLegend->Draw(g);
  for (size_t i = 0; i < mTextLabels.size(); ++i) mTextLabels[i]->Draw(g);
}

void Graph::DrawGridAndTicks(ChartSurface& g, const PixelRect& box) {
  const double sf = ScalingFactor();
  const int L = box.left, T = box.top, B = box.top + box.height - 1, R = box.left + box.width - 1;
  // A line on the pixel of the one drawn just before it adds nothing (dense ticks, such as
  // one per segment of a long session, share pixels).
  auto vertical = [&](const std::vector<double>& values, bool onlyInside) {
    std::optional<int> last;
    for (double v : values)
      if (!onlyInside || (mLimits.minX < v && v < mLimits.maxX))
        if (const std::optional<int> px = TryValue2PixelX(v); px && px != last) {
          g.DrawLine(*px, B, *px, T);
          last = px;
        }
  };
  auto horizontal = [&](const std::vector<double>& values, bool onlyInside) {
    std::optional<int> last;
    for (double v : values)
      if (!onlyInside || (mLimits.minY < v && v < mLimits.maxY))
        if (const std::optional<int> py = TryValue2PixelY(v); py && py != last) {
          g.DrawLine(L, *py, R, *py);
          last = py;
        }
  };
  if (Grid) {
    g.SetColor(MinorGridColor);
    if (MinorGrid) {
      if (XScaleType() == ScaleLinear) vertical(XMinorTick, false);
      if (YScaleType() == ScaleLinear) horizontal(YMinorTick, false);
    }
    g.SetColor(GridColor);
    vertical(mXTick, true);
    horizontal(mYTick, true);
  }

  if (BoxSelected) {
    g.SetColor(kSelectionColor);
    g.SetPenSize(3 * sf);
    g.DrawRect(box.left, box.top, box.width, box.height);
    g.SetPenSize(sf);
  } else if (BoxFrame) {
    g.SetColor(BoxFrameColor);
    g.DrawRect(box.left, box.top, box.width, box.height);
  }

  g.SetColor(BoxFrameColor);
  g.SetTextSize(float(sf * TickLabelSize));
  const double ascent = g.TextAscent();
  // A label that would overlap the one drawn before it is left out, so that dense ticks
  // (one per segment of a long session) stay readable; every tick keeps its mark.
  double nextFree = -1e300;
  double lastWidth = 0;  // of the label drawn last
  std::optional<int> lastMark;
  for (size_t i = 0; i < mXTick.size(); ++i) {
    const double v = mXTick[i];
    if (!(mLimits.minX <= v && v <= mLimits.maxX)) continue;
    const std::optional<int> px = TryValue2PixelX(v);
    if (!px) continue;
    if (mLimits.minX < v && v < mLimits.maxX && px != lastMark) {
      lastMark = px;
      g.SetColor(BoxFrameColor);
      g.DrawLine(*px, B, *px, B - 5);
      g.DrawLine(*px, T, *px, T + 5);
    }
    // A label is centred on its tick. One whose tick lies closer to the free space than
    // half the width of the label drawn last is skipped without being measured: the labels
    // of dense ticks are alike (numbers of a digit count or more), and one no wider than the
    // last one drawn would overlap it.
    if (i < XTickLabel.size() && !XTickLabel[i].isEmpty() && *px - lastWidth * 0.5 >= nextFree) {
      const double w = g.StringWidth(XTickLabel[i]);
      const double x = *px - w * 0.5;
      if (x < nextFree) continue;
      g.SetColor(TextColor);
      g.DrawString(XTickLabel[i], x, B + ascent + 3 * sf);
      nextFree = x + w + 2 * sf;
      lastWidth = w;
    }
  }
  const int mark = TruncOr0(5 * sf);
  for (size_t j = 0; j < mYTick.size(); ++j) {
    const double v = mYTick[j];
    if (!(mLimits.minY <= v && v <= mLimits.maxY)) continue;
    const std::optional<int> py = TryValue2PixelY(v);
    if (!py) continue;
    if (mLimits.minY < v && v < mLimits.maxY) {
      g.SetColor(BoxFrameColor);
      g.DrawLine(L, *py, L + mark, *py);
      g.DrawLine(R, *py, R - mark, *py);
    }
    if (j < YTickLabel.size()) {
      g.SetColor(TextColor);
      g.DrawString(YTickLabel[j], L - g.StringWidth(YTickLabel[j]) - 4 * sf, *py + ascent * 0.5);
    }
  }
}

void Graph::DrawCaptions(ChartSurface& g, const PixelRect& box, int e) {
  const double sf = ScalingFactor();
  g.SetColor(TextColor);
  g.SetTextSize(float(sf * AxisLabelSize));
  if (!XLabel.isEmpty())
    g.DrawString(XLabel, (box.width - 1) * 0.5 + box.left - g.StringWidth(XLabel) * 0.5, mTop + mHeight - e);
  if (!YLabel.isEmpty()) {
    const int bottom = box.top + box.height - 1;
    g.DrawRotatedString(YLabel, TextFont, sf * AxisLabelSize, kQuarterTurn, TextColor,
                        mLeft + e + g.TextAscent() * 0.5, bottom - (box.height - 1) * 0.5);
  }
}

}  // namespace charts
