/*
 * Serves reads of the chosen image only as the bytes it held when it was fingerprinted. Read
 * fetches whole chunks from the held file and throws ImageChanged when a chunk's print no longer
 * matches.
 */
#include "updater/core/ChosenImage.h"

#include <algorithm>
#include <cstring>

namespace Flashwell {

std::uint64_t ChunkPrint(const char* bytes, std::size_t size) {
  std::uint64_t print = 14695981039346656037ull;
  // Each byte is XORed in, then the print is multiplied.
  for (std::size_t i = 0; i < size; ++i) print = (print ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return print;
}

ChosenImage::ChosenImage(std::shared_ptr<const OpenImage> held, std::uint64_t size, std::vector<std::uint64_t> prints)
    : OpenImage(held->Path()), held_(std::move(held)), size_(size), prints_(std::move(prints)) {}

std::size_t ChosenImage::Read(std::uint64_t offset, char* buffer, std::size_t size) const {
  const std::uint64_t end = std::min<std::uint64_t>(size_, offset + size);
  std::vector<char> chunk(kPrintChunk + 1);
  std::size_t done = 0;
  // Whole chunks are read, so that each can be compared with its fingerprint.
  for (std::uint64_t at = offset / kPrintChunk * kPrintChunk; at < end; at += kPrintChunk) {
    // With offset 70000, size 10000 and a 100000-byte image, end is 80000. The loop starts at
    // chunk 1 (65536) and expects 34464 bytes, asking for 34465 because it is the last chunk. It
    // then copies 10000 bytes from chunk position 4464.
    const std::size_t index = static_cast<std::size_t>(at / kPrintChunk);
    const auto expected = static_cast<std::size_t>(std::min<std::uint64_t>(kPrintChunk, size_ - at));
    // The last chunk is asked for one byte more: a file that has grown shows so.
    const bool last = at + expected == size_;
    const std::size_t got = held_->Read(at, chunk.data(), expected + (last ? 1 : 0));
    if (index >= prints_.size() || got != expected || ChunkPrint(chunk.data(), expected) != prints_[index])
      throw ImageChanged();
    const std::uint64_t from = std::max(at, offset), to = std::min<std::uint64_t>(at + expected, end);
    std::memcpy(buffer + (from - offset), chunk.data() + (from - at), static_cast<std::size_t>(to - from));
    done += static_cast<std::size_t>(to - from);
  }
  return done;
}

}  // namespace Flashwell
