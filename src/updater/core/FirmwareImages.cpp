/*
 * String helpers for firmware file names: the shipped image for a model, the ".bin" test, the name
 * problems Windows file systems reject, and a path's last component; none of them touches the file
 * system.
 */
#include "updater/core/FirmwareImages.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Flashwell {

std::string FirmwareImageName(std::string_view deviceName) {
  if (deviceName == "Oriven") return "OrivenFW2.12.bin";
  if (deviceName == "Selvra") return "SelvraFW1.05-INT.bin";
  if (deviceName == "Selvra-SD") return "SelvraFW1.05-SD.bin";
  return std::string();
}

bool HasFirmwareExtension(std::string_view fileName) {
  if (fileName.size() < 4) return false;
  // Names shorter than four characters are rejected first, so the subtraction cannot wrap; "a.Bin"
  // gives the tail ".Bin", upper-cased to ".BIN".
  std::string tail(fileName.substr(fileName.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".BIN";
}

std::string WindowsNameProblem(std::string_view fileName) {
  std::vector<std::string> found;
  for (const char c : std::string_view("\"*/:<>?\\|"))
    if (fileName.find(c) != std::string_view::npos) found.push_back('"' + std::string(1, c) + '"');
  if (std::any_of(fileName.begin(), fileName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    found.push_back("control characters");
  if (fileName.ends_with('.')) found.push_back("a dot at its end");
  if (fileName.ends_with(' ')) found.push_back("a space at its end");
  std::string text;
  for (std::size_t i = 0; i < found.size(); ++i)
    text += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + found[i];
  return text;
}

std::string FileNameOf(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  // With no separator the whole path is returned; a trailing separator gives an empty name.
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace Flashwell
