#pragma once

// What a rebuild of a session from its table must give, worked out from the bytes
// alone, without the session model: the edit fuzzer compares the model with it.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace EditOracle {

// Little-endian word at a byte offset; nothing unless both bytes lie inside the image.
std::optional<uint16_t> Word(const QByteArray& image, uint64_t offset);
void SetWord(QByteArray& image, uint64_t offset, uint16_t value);

// Words per segment and fields per segment for a format version word.
int SegmentWords(uint16_t version);
int SegmentFields(uint16_t version);

// Byte offset of field k within a segment (the low byte for a word field).
int FieldByte(int k);
// Field that a byte of a segment belongs to (0-19).
int FieldOfByte(int byteInSegment);

// A percent byte after it has been shown as whole percent and read back.
uint8_t Requantised(uint8_t value);

// The image a rebuild from a table filled from the session in old, with the
// header choices the session's own, must give: the segments that lie whole in the
// image as they are, the first segment's time 0, the segment count and session
// length rewritten, the image cut or padded with zeros to the layout. A segment the
// image holds only in part carries nothing: its row is stored from the texts the
// fill showed (percent bytes re-quantised, names beyond their lists cleared, the
// missing words 0). The first segment word must lie at or beyond the six header words.
QByteArray UneditedRebuild(const QByteArray& old, uint64_t rows);

// Checks the bytes a rebuild added beyond the old image's length: zero, unless
// they are a header choice written by the rebuild or a field; a field must hold
// fieldValue(row, k), what that row's text stores in a zeroed segment.
// chosen(i) is the value header word i (3-5) was set to. Returns the offset of
// the first wrong byte.
std::optional<uint64_t> WrongAddedByte(const QByteArray& old, const QByteArray& rebuilt, uint64_t segsStart,
                                       std::function<uint16_t(int row, int field)> fieldValue,
                                       std::function<uint16_t(int word)> chosen);

}  // namespace EditOracle
