/*
 * Extracts the version text from a firmware image's header and checks a chosen image by reading it
 * through. VersionFromBytes does the parsing; ReadHeader feeds it the first 28 bytes of a file on
 * disk, while CheckFirmware gathers the header from the chunks it reads from the OpenImage, also
 * recording the total size and a ChunkPrint for each chunk. CheckFirmware turns read failures into
 * sentences naming the file instead of letting them escape.
 */
#include "updater/core/ReadHeader.h"

#include "updater/core/ChosenImage.h"
#include "updater/core/FirmwareImages.h"
#include "updater/core/Services.h"
#include "updater/core/Texts.h"
#include "updater/core/Volumes.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Flashwell {
namespace {
constexpr std::size_t kVersionOffset = 12;
constexpr std::size_t kVersionSize = 16;
// The header ends with the 16-byte version field that starts at offset 12, so 28 bytes are needed
// in all.
constexpr std::size_t kHeaderSize = kVersionOffset + kVersionSize;

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::string VersionFromBytes(const std::string& bytes) {
  // With 12 bytes or fewer no byte of the field exists; 20 bytes give its first 8.
  if (bytes.size() <= kVersionOffset) return std::string();
  std::string field = bytes.substr(kVersionOffset, kVersionSize);
  if (const auto nul = field.find('\0'); nul != std::string::npos) field.resize(nul);
  std::size_t begin = 0, end = field.size();
  while (begin < end && IsBlank(static_cast<unsigned char>(field[begin]))) ++begin;
  while (end > begin && IsBlank(static_cast<unsigned char>(field[end - 1]))) --end;
  std::string text;  // Latin-1 to UTF-8
  for (std::size_t i = begin; i < end; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      // Each byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC3 then 0xA9.
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

std::string ReadHeader(const std::string& path) {
  // Building the path from a u8string makes the UTF-8 text be taken as UTF-8 rather than in the
  // local code page.
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw IOError("The firmware file " + FileNameOf(path) + " cannot be opened.");
  std::string bytes(kHeaderSize, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Only bad() counts as an error: a short file sets eof and fail, and gcount then tells how much
  // was read.
  if (in.bad()) throw IOError("The firmware file " + FileNameOf(path) + " cannot be read.");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return VersionFromBytes(bytes);
}

std::string UnreadableProblem(const std::string& imageName, const std::string& reason) {
  return IsolatedUtf8(imageName) + " cannot be read" + (reason.empty() ? "." : ": " + reason + ".");
}

FirmwareCheck CheckFirmware(const OpenImage& image) {
  const std::string name = FileNameOf(image.Path());
  std::string header;
  std::uint64_t size = 0;
  std::vector<std::uint64_t> prints;
  try {
    // Whole chunks but for the last: Read gives fewer bytes only at the end of the file.
    std::vector<char> chunk(kPrintChunk);
    // Each read starts at the running size, so offsets advance by what was actually received, and
    // a return of 0 ends the loop.
    while (const std::size_t got = image.Read(size, chunk.data(), chunk.size())) {
      // Only the first 28 bytes are kept, gathered across chunks if a chunk is shorter.
      if (header.size() < kHeaderSize) header.append(chunk.data(), std::min(got, kHeaderSize - header.size()));
      prints.push_back(ChunkPrint(chunk.data(), got));
      size += got;
    }
  } catch (const ImageChanged&) {
    return {std::string(), ChangedProblem(name)};
  } catch (const IOError& e) {
    return {std::string(), UnreadableProblem(name, e.what())};
  }
  // The size tests run only after a complete read, so an empty or short file is reported only when
  // no read error or change occurred.
  if (size == 0) return {std::string(), IsolatedUtf8(name) + " is empty."};
  if (size < kHeaderSize)
    return {std::string(), IsolatedUtf8(name) + " holds " + std::to_string(size) + " bytes, too few for a firmware image."};
  return {VersionFromBytes(header), std::string(), size, std::move(prints)};
}

}  // namespace Flashwell
