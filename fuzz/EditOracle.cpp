/*
 * Works out, from a session image's bytes alone, what a rebuild from its table must produce, so
 * the edit fuzzer can compare against it. Every other routine reads and writes through Word and
 * SetWord, which check bounds. The version word at byte 6 picks the segment layout, and FieldByte
 * and FieldOfByte map fields to and from bytes within a segment. UneditedRebuild builds the
 * expected image from the old one. WrongAddedByte checks the bytes past the old length against
 * callbacks.
 */
#include "EditOracle.h"

#include <algorithm>

namespace EditOracle {

std::optional<uint16_t> Word(const QByteArray& image, uint64_t offset) {
  const auto size = static_cast<uint64_t>(image.size());
  // The size check comes first so that size - 2 cannot wrap below zero.
  if (size < 2 || offset > size - 2) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(image.constData()) + offset;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void SetWord(QByteArray& image, uint64_t offset, uint16_t value) {
  // Writes nothing unless both bytes lie inside the image.
  if (!Word(image, offset)) return;
  image[static_cast<qsizetype>(offset)] = static_cast<char>(value & 0xFF);
  image[static_cast<qsizetype>(offset + 1)] = static_cast<char>(value >> 8);
}

int SegmentWords(uint16_t version) { return version < 2 ? 7 : version == 2 ? 12 : 0; }
int SegmentFields(uint16_t version) { return version < 2 ? 10 : version == 2 ? 20 : 0; }

// Fields 0-3 are words at bytes 0-6; byte fields pair up swapped, e.g. field 5 at byte 8 and field
// 4 at byte 9.
int FieldByte(int k) {
  if (k < 4) return 2 * k;
  return (k & 1) ? k + 3 : k + 5;
}

// Inverse of FieldByte: both bytes of a word field give that field, and b = 9 gives 4.
int FieldOfByte(int b) {
  if (b < 8) return b / 2;
  return (b & 1) ? b - 5 : b - 3;
}

uint8_t Requantised(uint8_t value) {
  // Rounds value*100/255; e.g. 128 gives 50 and 1 gives 0.
  const int percent = (value * 200 + 255) / 510;  // nearest whole percent; no value lies halfway
  // Rounds the percent back up to a byte, so 50 gives 128 and 100 gives 255.
  return static_cast<uint8_t>((percent * 255 + 99) / 100);
}

namespace {
// Phases, depths, brightness, volume, pulse widths and colour levels: bytes shown as whole percent.
bool IsPercent(int k) { return (k >= 4 && k <= 9) || (k >= 13 && k <= 15) || (k >= 17 && k <= 19); }

// A stored field as a rebuild from its own text gives it back.
uint16_t AfterTextPass(int k, uint16_t value) {
  if (k < 4) return value;
  if (IsPercent(k)) return Requantised(static_cast<uint8_t>(value));
  // Field 16 accepts names up to 16 and other fields up to 5; anything beyond is cleared to 0.
  const uint16_t last = k == 16 ? 16 : 5;
  return value <= last ? value : 0;
}
}  // namespace

QByteArray UneditedRebuild(const QByteArray& old, uint64_t rows) {
  // Header word 1 is taken as a one-based word number.
  const uint64_t start = Word(old, 2).value_or(0) - 1ull;
  const uint16_t version = Word(old, 6).value_or(0);
  const uint64_t words = static_cast<uint64_t>(SegmentWords(version));
  const int fields = SegmentFields(version);
  // E.g. start 6, version 2 and 3 rows: 2*(6+12*3) = 84 bytes.
  const auto length = static_cast<qsizetype>(2 * (start + words * rows));
  QByteArray out = old.left(length);
  // left() cuts a longer image, and this pads a shorter one with zeros.
  out.append(QByteArray(length - out.size(), '\0'));
  const uint64_t oldWords = static_cast<uint64_t>(old.size()) / 2;
  // Segments lying fully in the old image, capped by the old count in word 0.
  const uint64_t whole = oldWords > start ? std::min<uint64_t>(Word(old, 0).value_or(0), (oldWords - start) / words) : 0;
  for (uint64_t i = 0; i < rows; ++i) {
    const uint64_t base = 2 * (start + words * i);
    if (i < whole) {
      // A whole segment stays as it is, except that the first one's time word is zeroed.
      if (i == 0) SetWord(out, base, 0);
      continue;
    }
    for (int k = 0; k < fields; ++k) {
      const uint64_t at = base + static_cast<uint64_t>(FieldByte(k));
      const std::optional<uint16_t> word = Word(old, at & ~1ull);
      uint16_t value = 0;
      // For a byte field, odd k takes the low byte and even k the high byte, matching FieldByte; a
      // word missing from the image gives 0.
      if (word) value = k < 4 ? *word : (k & 1) ? (*word & 0xFF) : (*word >> 8);
      if (i == 0 && k == 0) value = 0;
      value = AfterTextPass(k, value);
      if (k < 4)
        SetWord(out, at, value);
      else
        out[static_cast<qsizetype>(at)] = static_cast<char>(value);
    }
  }
  SetWord(out, 0, static_cast<uint16_t>(rows));
  uint64_t total = 0;
  for (uint64_t i = 0; i < rows; ++i) total += Word(out, 2 * (start + words * i)).value_or(0);
  // The length word is the sum of every row's word 0, divided by 100 and truncated.
  SetWord(out, 4, static_cast<uint16_t>(total / 100));
  return out;
}

std::optional<uint64_t> WrongAddedByte(const QByteArray& old, const QByteArray& rebuilt, uint64_t segsStart,
                                       std::function<uint16_t(int row, int field)> fieldValue,
                                       std::function<uint16_t(int word)> chosen) {
  // An unknown version gives 0 bytes, which sends every added byte to the all-zero check.
  const uint64_t segmentBytes = 2ull * static_cast<uint64_t>(SegmentWords(Word(rebuilt, 6).value_or(0)));
  const auto* bytes = reinterpret_cast<const uint8_t*>(rebuilt.constData());
  for (auto o = static_cast<uint64_t>(old.size()); o < static_cast<uint64_t>(rebuilt.size()); ++o) {
    const uint8_t got = bytes[o];
    if (o < 12) {
      const int word = static_cast<int>(o / 2);
      if (word < 3) continue;  // the count and the length are checked apart; word 1 is never added
      const uint16_t value = chosen(word);
      const uint8_t byte = static_cast<uint8_t>((o & 1) ? value >> 8 : value & 0xFF);
      // A byte left at zero also passes.
      if (got != 0 && got != byte) return o;
    } else if (o < 2 * segsStart || segmentBytes == 0) {
      // Further header words, or no segment layout: all zero, up to where segments begin.
      const uint64_t end = segmentBytes == 0 ? static_cast<uint64_t>(rebuilt.size()) : std::min<uint64_t>(2 * segsStart, rebuilt.size());
      const uint8_t* nonZero = std::find_if(bytes + o, bytes + end, [](uint8_t b) { return b != 0; });
      if (nonZero != bytes + end) return static_cast<uint64_t>(nonZero - bytes);
      // The loop's increment then lands on end.
      o = end - 1;
    } else {
      const uint64_t within = o - 2 * segsStart;
      const int b = static_cast<int>(within % segmentBytes);
      const int k = FieldOfByte(b);
      const uint16_t value = fieldValue(static_cast<int>(within / segmentBytes), k);
      // A word field splits its value by byte parity, and a byte field takes the low byte.
      const uint8_t expected = static_cast<uint8_t>((k < 4 && (b & 1)) ? value >> 8 : value & 0xFF);
      if (got != expected) return o;
    }
  }
  return std::nullopt;
}

}  // namespace EditOracle
