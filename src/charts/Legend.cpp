/*
 * Draws a graph's legend inside the plot box as the graph last drew it. Graph::Draw calls it after
 * setting BoxDimensions. There is one row for each visible trace: its name is right-aligned on a
 * shared column, followed by the trace's marker and a short sample of its line. When the rows do
 * not fit, the last row that fits shows an ellipsis instead.
 */
#include "charts/Legend.h"

#include "charts/ChartSurface.h"
#include "charts/Graph.h"
#include "charts/Trace.h"
#include "charts/core/Layout.h"
#include "charts/core/PixelMath.h"

#include <algorithm>

namespace charts {

Legend::Legend(Graph& graph) : mGraph(&graph) {}

Legend::Legend(Graph& graph, int location) : mGraph(&graph) { SetLocation(location); }

// Locations outside 0..7 fall back to 0; for example, 9 becomes 0.
void Legend::SetLocation(int location) { mLocation = (location >= 0 && location <= 7) ? location : 0; }

double Legend::ScalingFactor() const { return mGraph->ScalingFactor(); }

void Legend::Draw(ChartSurface& g) const {
  if (!Visible) return;
  const double sf = ScalingFactor();
  g.SetTextFont(mGraph->TextFont);
  g.SetTextSize(float(sf * TextSize));
  g.SetPenSize(sf);

  // Hidden traces have no row but still widen the name column.
  int nameWidth = 0;
  std::vector<const Trace*> rows;
  for (const auto& t : mGraph->Traces()) {
    nameWidth = std::max(nameWidth, TruncOr0(g.StringWidth(t->DisplayName)));
    if (t->Visible) rows.push_back(t.get());
  }
  const std::array<int, 4>& b = mGraph->BoxDimensions;
  const PixelRect box{b[0], b[1], b[2], b[3]};
  // A first layout with no rows only finds the full width. The row height is then measured at that
  // width, with a sample that has tall and descending letters, and a second layout uses the real
  // row height and row count.
  const int fullWidth = LayoutLegend(mLocation, box, sf, nameWidth, 0, 0).width;
  const int rowHeight = TruncOr0(g.StringHeight(QStringLiteral("Gg"), fullWidth));
  const LegendGeometry geo = LayoutLegend(mLocation, box, sf, nameWidth, rowHeight, int(rows.size()));

  g.SetColor(BoxColor);
  g.FillRect(geo.x, geo.y, geo.boxWidth, geo.boxHeight);
  g.SetColor(BoxFrameColor);
  g.DrawRect(geo.x, geo.y, geo.boxWidth, geo.boxHeight);

  for (size_t j = 0; j < rows.size(); ++j) {
    const Trace& t = *rows[j];
    // Row j sits on baseline y + (j + 1) · rowHeight. With y 40 and rowHeight 16, row 0 has
    // baseline 56 and middle 48.
    const long long baseline = geo.y + (long long)(j + 1) * rowHeight;
    const int middle = int(baseline - rowHeight / 2);
    const double nameX = geo.nameRight - g.StringWidth(t.DisplayName);
    g.SetColor(TextColor);
    // Rows that do not fit end with "..." where the first missing name would start.
    if (j + 1 < rows.size() && baseline + rowHeight > (long long)geo.y + geo.boxHeight - geo.margin) {
      g.DrawString(QStringLiteral("..."), nameX, double(baseline), geo.boxWidth, true);
      return;
    }
    g.DrawString(t.DisplayName, nameX, double(baseline), geo.boxWidth, true);
    g.SetColor(t.LineColor);
    // The pen width is the trace's line width times the scale factor, for both the marker and the
    // line sample.
    g.SetPenSize(sf * t.LineWidth);
    t.DrawMarker(g, geo.markerX, middle);
    t.DrawLine(g, geo.sampleStart, middle, geo.sampleStart + geo.sampleLength, middle);
  }
}

}  // namespace charts
