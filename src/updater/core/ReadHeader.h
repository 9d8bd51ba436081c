#pragma once

#include <string>

namespace Flashwell {

// The version text of a firmware image: bytes 12 to 27 taken as Latin-1, cut at the first
// NUL, with leading and trailing white space removed; returned as UTF-8. A file shorter
// than 28 bytes gives what it holds of that field (empty below 12 bytes). Throws IOError
// when the file cannot be opened or read. path is UTF-8.
std::string ReadHeader(const std::string& path);

// The same from the image's bytes.
std::string VersionFromBytes(const std::string& bytes);

}  // namespace Flashwell
