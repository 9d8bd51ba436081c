/*
 * Reads a line spec, a space-separated list of tokens, into line style, marker style, width and
 * colour. Each property scans the pieces in order through ForEachPiece, keeps the first one it
 * recognises and otherwise falls back to a default. The width takes the first piece that starts
 * with a positive number.
 */
#include "charts/core/LineSpec.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <system_error>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

namespace charts {

namespace {

// The largest width a spec may ask for, in points.
constexpr double kMaxLineWidth = 1000;

std::string_view Trimmed(std::string_view s) {
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Calls f on each piece of the line spec split at single spaces, trimmed, until f returns true.
template <typename F>
void ForEachPiece(std::string_view spec, F f) {
  for (;;) {
    // Two spaces in a row give an empty piece; tabs do not split but are trimmed off.
    const size_t cut = spec.find(' ');
    if (f(Trimmed(spec.substr(0, cut)))) return;
    if (cut == std::string_view::npos) return;
    spec.remove_prefix(cut + 1);
  }
}

template <typename T>
struct Token {
  std::string_view shortForm, longForm;
  T value;
};

// Pieces are tried in spec order, so the first piece naming any token wins; matching is exact and
// case sensitive. In "- o r 2" the style is "-", and "2" matches no table.
template <typename T>
T Lookup(std::string_view spec, std::initializer_list<Token<T>> table, T fallback) {
  std::optional<T> found;
  ForEachPiece(spec, [&](std::string_view piece) {
    for (const Token<T>& t : table)
      if (piece == t.shortForm || piece == t.longForm) {
        found = t.value;
        return true;
      }
    return false;
  });
  return found.value_or(fallback);
}

}  // namespace

int ParseLineStyle(std::string_view spec) {
  return Lookup<int>(spec,
                     {{"-", "solid", LineSolid},
                      {":", "dotted", LineDotted},
                      {"-.", "dashdot", LineDashDot},
                      {"--", "dashed", LineDashed},
                      {"n", "none", LineNone}},
                     LineSolid);
}

int ParseMarkerStyle(std::string_view spec) {
  return Lookup<int>(spec,
                     {{".", "point", MarkerPoint},
                      {"o", "circle", MarkerCircle},
                      {"x", "X", MarkerCross},
                      {"+", "plus", MarkerPlus},
                      {"*", "star", MarkerStar},
                      {"s", "square", MarkerSquare},
                      {"d", "diamond", MarkerDiamond},
                      {"t", "Triangle", MarkerTriangle}},
                     MarkerNone);
}

Color ParseLineColor(std::string_view spec) {
  return Lookup<Color>(spec,
                       {{"b", "blue", 0x0000FF},
                        {"g", "green", 0x00CC00},
                        {"r", "red", 0xFF0000},
                        {"c", "cyan", 0x00CCCC},
                        {"m", "magenta", 0xFF00FF},
                        {"y", "yellow", 0xDDDD00}},
                       Color{0x000000});
}

double LeadingNumber(std::string_view text) {
  // Sign, digits, an optional fraction and an optional exponent; nothing else (no "inf",
  // "nan" or hexadecimal forms).
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // A lone sign or point, as in "-" or ".", has no digits and gives 0.
  if (mantissa == 0) return 0;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The exponent counts only with a digit after it: "2e" and "2e+" both read as 2.
    if (digits() > 0) end = i;
  }
  // from_chars does not depend on the process locale.
  std::string_view number = text.substr(0, end);
  // from_chars accepts a leading minus but not a plus.
  if (number.front() == '+') number.remove_prefix(1);
  double v = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), v);
  // An exponent too large, such as 1e999, fails the conversion or is not finite, and gives 0.
  return (result.ec == std::errc() && std::isfinite(v)) ? v : 0;
}

int ParseLineWidth(std::string_view spec) {
  int width = 1;
  ForEachPiece(spec, [&](std::string_view piece) {
    const double v = LeadingNumber(piece);
    if (!(v > 0)) return false;
    // Capped at 1000 and truncated: "2.9" gives 2, "5000" gives 1000 and "0.5" gives 0. Pieces
    // like "-" or "r" read as 0 and are passed over.
    width = static_cast<int>(std::trunc(std::min(v, kMaxLineWidth)));
    return true;
  });
  return width;
}

LineSpec ParseLineSpec(std::string_view spec) {
  return {ParseLineStyle(spec), ParseMarkerStyle(spec), ParseLineWidth(spec), ParseLineColor(spec)};
}

}  // namespace charts
