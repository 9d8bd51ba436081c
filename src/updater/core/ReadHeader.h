#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Flashwell {

// The version text of a firmware image: bytes 12 to 27 taken as Latin-1, cut at the first
// NUL, with leading and trailing white space removed; returned as UTF-8. A file shorter
// than 28 bytes gives what it holds of that field (empty below 12 bytes). Throws IOError
// when the file cannot be opened or read. path is UTF-8.
std::string ReadHeader(const std::string& path);

// The same from the image's bytes.
std::string VersionFromBytes(const std::string& bytes);

class OpenImage;

// A firmware image read through to its end: its version text, or why the file cannot be
// an image (empty, shorter than its 28-byte header, unreadable, changed since it was chosen),
// as a sentence naming the file.
struct FirmwareCheck {
  std::string Version;
  std::string Problem;  // empty for a usable image
  unsigned long long Size = 0;  // bytes read
  std::vector<std::uint64_t> Prints = {};  // the fingerprint of each chunk read (ChunkPrint)
};
FirmwareCheck CheckFirmware(const OpenImage& image);

// Why the image named cannot be used when it cannot be read: reason is the system's, or empty.
std::string UnreadableProblem(const std::string& imageName, const std::string& reason);

}  // namespace Flashwell
