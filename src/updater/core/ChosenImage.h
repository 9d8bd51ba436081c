#pragma once

#include "updater/core/Services.h"
#include "updater/core/Volumes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Flashwell {

// The chosen image is fingerprinted in chunks of this many bytes, from its start.
inline constexpr std::size_t kPrintChunk = 1 << 16;
// The fingerprint of one chunk (64-bit FNV-1a).
std::uint64_t ChunkPrint(const char* bytes, std::size_t size);

// A read of the chosen image found other bytes than the reading that chose it: the file was
// changed meanwhile.
class ImageChanged : public IOError {
 public:
  ImageChanged() : IOError("it was changed after it was chosen") {}
};

// The chosen image, held open, as it was when it was read through to be checked and shown
// (CheckFirmware: its size and the fingerprint of each chunk). Everything read through it later
// (the copy, its read-back, the check of an image found on the device) is those bytes: each
// chunk is read from the held file again and compared with its fingerprint, and a chunk that
// differs, or a file that has grown or shrunk, fails the read with ImageChanged. So what reaches
// the device is what was shown, or nothing.
class ChosenImage : public OpenImage {
 public:
  ChosenImage(std::shared_ptr<const OpenImage> held, std::uint64_t size, std::vector<std::uint64_t> prints);
  std::string HeldPath() const override { return held_->HeldPath(); }
  std::size_t Read(std::uint64_t offset, char* buffer, std::size_t size) const override;

 private:
  std::shared_ptr<const OpenImage> held_;
  std::uint64_t size_;
  std::vector<std::uint64_t> prints_;
};

}  // namespace Flashwell
