#include "platform/IsVolOriven.h"

#include "platform/DebugLog.h"

#include <array>

namespace Globals {
namespace {

struct DeviceKey {
  const char* Key;       // searched anywhere in a line, ignoring case
  const char* Expected;  // the value a device has
};

// Only "Protocol:" is required; the others count only when present.
constexpr std::array<DeviceKey, 3> kDeviceKeys{{
    {"Protocol:", "USB"},
    {"Device Location:", "External"},
    {"Removable Media:", "Removable"},
}};

}  // namespace

std::optional<Platform::Volume> IsVolOriven(int index, const Platform::Volume& volume,
                                            Platform::DiskInfo& disks) {
  const Platform::CommandResult info = disks.Info(volume);
  if (info.ExitCode != 0) {
    Platform::DebugLog(QStringLiteral("Shell Error: %1").arg(info.ExitCode));
    return std::nullopt;
  }
  Platform::DebugLog(QStringLiteral("Checking Volume #%1: %2").arg(index).arg(volume.MountPoint));

  std::array<QString, kDeviceKeys.size()> found;
  const QStringList lines = info.Output.split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < lines.size(); ++n) {
    const QString& line = lines[n];
    for (size_t k = 0; k < kDeviceKeys.size(); ++k) {
      const QString key = QLatin1String(kDeviceKeys[k].Key);
      const qsizetype start = line.indexOf(key, 0, Qt::CaseInsensitive);
      if (start < 0) continue;
      // The key's own colon: the first one at or after where the key starts.
      const qsizetype colon = line.indexOf(QLatin1Char(':'), start);
      const QString value = line.mid(colon + 1).trimmed();
      found[k] = value;
      Platform::DebugLog(QStringLiteral("%1: %2'%3'").arg(n).arg(key, value));
      if (value.compare(QLatin1String(kDeviceKeys[k].Expected), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    }
  }
  if (found[0].isEmpty()) return std::nullopt;
  return volume;
}

}  // namespace Globals
