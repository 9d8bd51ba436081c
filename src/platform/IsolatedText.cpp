#include "platform/IsolatedText.h"

namespace Platform {
namespace {
const std::string kFirstStrongIsolate = "\xE2\x81\xA8", kPopDirectionalIsolate = "\xE2\x81\xA9";

// How many bytes the character at text[i] takes when it is a paragraph separator (a line
// feed, a carriage return, U+001C to U+001E, U+0085, U+2029), which ends every isolate; else 0.
std::size_t ParagraphEndAt(const std::string& text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c == '\n' || c == '\r' || (c >= 0x1C && c <= 0x1E)) return 1;
  if (text.compare(i, 2, "\xC2\x85") == 0) return 2;
  if (text.compare(i, 3, "\xE2\x80\xA9") == 0) return 3;
  return 0;
}

// One paragraph's part of a text, isolated. Its pops that close none of its own isolates
// are given isolates to close at its start, and its isolates that it leaves open are closed
// at its end: the last pop is always the one that ends the part.
std::string IsolatedPart(const std::string& part) {
  if (part.empty()) return part;
  std::size_t open = 0, unmatched = 0;
  for (std::size_t i = 0; i + 2 < part.size(); ++i) {
    if (part.compare(i, 2, "\xE2\x81") != 0) continue;
    const unsigned char third = static_cast<unsigned char>(part[i + 2]);
    if (third >= 0xA6 && third <= 0xA8) ++open;  // LRI, RLI, FSI
    if (third == 0xA9 && open > 0) --open;       // PDI
    else if (third == 0xA9) ++unmatched;
  }
  std::string out;
  for (std::size_t i = 0; i <= unmatched; ++i) out += kFirstStrongIsolate;
  out += part;
  for (std::size_t i = 0; i <= open; ++i) out += kPopDirectionalIsolate;
  return out;
}
}  // namespace

std::string IsolatedUtf8(const std::string& text) {
  std::string isolated;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const std::size_t end = i < text.size() ? ParagraphEndAt(text, i) : 0;
    if (i < text.size() && end == 0) continue;
    isolated += IsolatedPart(text.substr(start, i - start)) + text.substr(i, end);
    start = i + end;
    if (end > 1) i += end - 1;
  }
  return isolated;
}

}  // namespace Platform
