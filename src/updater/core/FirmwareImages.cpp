#include "updater/core/FirmwareImages.h"

#include <cctype>

namespace Flashwell {

std::string FirmwareImageName(std::string_view deviceName) {
  if (deviceName == "Oriven") return "OrivenFW2.12.bin";
  if (deviceName == "Selvra") return "SelvraFW1.05-INT.bin";
  if (deviceName == "Selvra-SD") return "SelvraFW1.05-SD.bin";
  return std::string();
}

bool HasFirmwareExtension(std::string_view fileName) {
  if (fileName.size() < 4) return false;
  std::string tail(fileName.substr(fileName.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".BIN";
}

std::string FileNameOf(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace Flashwell
