#pragma once

#include "charts/core/ChartTypes.h"

#include <string_view>

namespace charts {

// How a line spec ("n d r 2", "- o r 2") says a series is drawn. Tokens are separated by
// single spaces and may come in any order; each property takes the first token it knows.
struct LineSpec {
  int lineStyle = LineSolid;
  int markerStyle = MarkerNone;
  int lineWidth = 1;
  Color lineColor = 0x000000;  // black: the line spec named no colour
  bool operator==(const LineSpec&) const = default;
};

int ParseLineStyle(std::string_view spec);
int ParseMarkerStyle(std::string_view spec);
int ParseLineWidth(std::string_view spec);
Color ParseLineColor(std::string_view spec);
LineSpec ParseLineSpec(std::string_view spec);

// The leading decimal number of a text ("2", "2.9", "-1.5e1x"), 0 when it starts with none.
double LeadingNumber(std::string_view text);

}  // namespace charts
