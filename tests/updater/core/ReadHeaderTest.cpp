/*
 * Tests reading the firmware version, first from byte strings and then from a file written to a
 * temporary folder.
 */
#include "updater/core/ReadHeader.h"
#include "updater/core/Volumes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace std::string_literals;

using Flashwell::VersionFromBytes;

namespace {
// Builds an image from the 12-byte prefix, then the version field, then trailing bytes that must
// never reach the version.
std::string Image(const std::string& field, const std::string& tail = "TAIL") {
  return std::string("HEADERBYTES!") + field + tail;
}
}  // namespace

// The version is read from at most 16 bytes after the 12-byte prefix. Surrounding spaces, tabs and
// line ends are trimmed, a NUL ends the field, and Latin-1 comes back as UTF-8. Input too short to
// reach the field gives the empty string.
TEST(ReadHeader, VersionField) {
  const struct {
    std::string bytes;
    std::string version;
  } cases[] = {
      {Image("2.12            "), "2.12"},
      {Image("  \t1.05-INT \r\n  "), "1.05-INT"},
      {Image("V1.0\0garbage..."s.substr(0, 16)), "V1.0"},
      {Image(std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)), ""},
      {Image("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOP"},
      {Image("caf\xe9 1.0        "), "caf\xc3\xa9 1.0"},  // Latin-1 shown as such
      {"short", ""},
      {"HEADERBYTES!", ""},
      {"HEADERBYTES! 3.1", "3.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionFromBytes(c.bytes), c.version) << c.bytes;
}

TEST(ReadHeader, ReadsTheFileAndReportsAMissingOne) {
  const auto dir = std::filesystem::temp_directory_path() / "flashwell_readheader_test";
  std::filesystem::create_directories(dir);
  const auto file = dir / "OrivenFW2.12.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out << Image(" 2.12 release   ", std::string(1000, '\xff'));
  }
  // The trailing 0xFF bytes lie past the field, so only the trimmed field is returned, with its
  // inner space kept.
  EXPECT_EQ(Flashwell::ReadHeader(file.string()), "2.12 release");
  // A missing file is reported as IOError rather than as an empty version.
  EXPECT_THROW(Flashwell::ReadHeader((dir / "missing.bin").string()), Flashwell::IOError);
  std::filesystem::remove_all(dir);
}
