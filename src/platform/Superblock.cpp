#include "platform/Superblock.h"

#include <QFile>

#include <blkid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace Platform {

namespace {
namespace fs = std::filesystem;

// libblkid keeps some state of its own (its debug set-up, read once): the browser's
// listings ask from worker threads while the window asks too, so one asks at a time.
std::mutex& BlkidLock() {
  static std::mutex lock;
  return lock;
}

// A probe of the superblock on device; only a device whose number is expected (when
// given) is taken.
Superblock Probe(const QString& device, std::optional<dev_t> expected) {
  const std::lock_guard<std::mutex> one(BlkidLock());
  Superblock found;
  blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(device).constData());
  if (!probe) return found;
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL);
  if ((!expected || blkid_probe_get_devno(probe) == *expected) && blkid_do_safeprobe(probe) == 0) {
    found.Read = true;
    const auto value = [probe](const char* name) {
      const char* text = nullptr;
      return blkid_probe_lookup_value(probe, name, &text, nullptr) == 0 && text ? QString::fromUtf8(text) : QString();
    };
    found.Type = value("TYPE");
    found.Uuid = value("UUID");
    found.Label = value("LABEL");
  }
  blkid_free_probe(probe);
  return found;
}

// The UUID under which /dev/disk/by-uuid links to device; empty when none does.
QString LinkedUuid(const QString& device) {
  std::error_code error;
  const QByteArray name = QFile::encodeName(device);
  const fs::path real = fs::canonical(fs::path(name.toStdString()), error);
  if (error) return QString();
  fs::directory_iterator it("/dev/disk/by-uuid", error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (fs::canonical(it->path(), ignored) == real) return QFile::decodeName(it->path().filename().c_str());
  }
  return QString();
}

std::optional<Superblock> OnDevice(const QString& device, std::optional<dev_t> expected) {
  if (Superblock s = Probe(device, expected); s.Read) return s;
  if (expected) {
    // The link names the node; the node must be the device of that number.
    struct stat node {};
    if (::stat(QFile::encodeName(device).constData(), &node) != 0 || !S_ISBLK(node.st_mode) ||
        node.st_rdev != *expected)
      return std::nullopt;
  }
  const QString uuid = LinkedUuid(device);
  if (uuid.isEmpty()) return std::nullopt;
  Superblock s;
  s.Read = true;
  s.Uuid = uuid;
  return s;
}
}  // namespace

Superblock ReadSuperblock(const QString& device) { return Probe(device, std::nullopt); }

std::optional<Superblock> FileSystemOnDevice(const QString& device) { return OnDevice(device, std::nullopt); }

std::optional<QByteArray> BlockDeviceNode(quint64 device) {
  const dev_t number = static_cast<dev_t>(device);
  // The system lists every block device by its number; a number it does not list is
  // not looked for among the nodes.
  const QByteArray listed = "/sys/dev/block/" + QByteArray::number(major(number)) + ':' + QByteArray::number(minor(number));
  struct stat st {};
  if (::stat(listed.constData(), &st) != 0) return std::nullopt;
  std::unique_ptr<char, void (*)(void*)> node(nullptr, std::free);
  {
    const std::lock_guard<std::mutex> one(BlkidLock());
    node.reset(blkid_devno_to_devname(number));
  }
  if (!node) return std::nullopt;
  return QByteArray(node.get());
}

QByteArray FileSystemSerial(quint64 device) {
  // A file system on no block device carries nothing of its own to tell.
  const std::optional<QByteArray> node = BlockDeviceNode(device);
  if (!node) return QByteArray();
  const std::optional<Superblock> s = OnDevice(QFile::decodeName(*node), static_cast<dev_t>(device));
  return s ? s->Uuid.toUtf8() : QByteArray();
}

}  // namespace Platform
