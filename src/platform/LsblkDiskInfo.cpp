/*
 * Runs lsblk through the injected runner, flattens its JSON device list into rows, and finds the
 * row whose mount points include the volume's. It then walks up from that device through its
 * parents to gather the transport and the hot-plug and removable flags. Info only runs the command
 * and checks the exit code; FactsFromLsblk is static and does all the parsing, so canned JSON can
 * be fed to it directly. Every outcome is a CommandResult: exit code 1 with a message when the
 * output is unreadable or nothing matches, otherwise 0 with the fact lines.
 */
#include "platform/LsblkDiskInfo.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <deque>
#include <utility>

namespace Platform {
namespace {

// One row of lsblk's list: a block device and one of its parents.
struct BlockRow {
  QString Name;
  QString Parent;
  QString Transport;
  bool HotPlug = false;
  bool Removable = false;
  QStringList MountPoints;
};

// lsblk writes flags as JSON booleans; older versions wrote "0"/"1".
bool Flag(const QJsonValue& v) {
  if (v.isBool()) return v.toBool();
  // Only "1" or "true" count as set; "0" or any other string reads as false.
  if (v.isString()) return v.toString() == QLatin1String("1") || v.toString() == QLatin1String("true");
  if (v.isDouble()) return v.toDouble() != 0;
  return false;
}

QStringList MountPointsOf(const QJsonObject& o) {
  QStringList points;
  auto add = [&points](const QJsonValue& v) {
    // Paths are cleaned so "/media/x/" matches the cleaned wanted path "/media/x"; null and empty
    // entries are skipped.
    if (v.isString() && !v.toString().isEmpty()) points << QDir::cleanPath(v.toString());
  };
  const QJsonValue many = o.value(QLatin1String("mountpoints"));
  if (many.isArray())
    for (const QJsonValue& v : many.toArray()) add(v);
  // Both the array field and the single field are read, so a point may appear twice, which does no
  // harm to contains.
  add(o.value(QLatin1String("mountpoint")));
  return points;
}

// Flattens the device list; nested children (tree output) get their parent's name.
void CollectRows(const QJsonArray& devices, const QString& parent, std::vector<BlockRow>& rows) {
  for (const QJsonValue& d : devices) {
    const QJsonObject o = d.toObject();
    BlockRow row;
    row.Name = o.value(QLatin1String("name")).toString();
    row.Parent = o.value(QLatin1String("pkname")).toString();
    // An explicit pkname wins; only without one does the nesting parent apply, and top-level rows
    // get an empty parent.
    if (row.Parent.isEmpty()) row.Parent = parent;
    row.Transport = o.value(QLatin1String("tran")).toString();
    row.HotPlug = Flag(o.value(QLatin1String("hotplug")));
    row.Removable = Flag(o.value(QLatin1String("rm")));
    row.MountPoints = MountPointsOf(o);
    // A nameless row is dropped, but its children are still collected, with an empty parent.
    if (!row.Name.isEmpty()) rows.push_back(row);
    CollectRows(o.value(QLatin1String("children")).toArray(), row.Name, rows);
  }
}

}  // namespace

LsblkDiskInfo::LsblkDiskInfo(CommandRunner runner) : runner_(std::move(runner)) {}

QString LsblkDiskInfo::Program() { return QStringLiteral("lsblk"); }

QStringList LsblkDiskInfo::Arguments() {
  return {QStringLiteral("--json"), QStringLiteral("--list"), QStringLiteral("--output"),
          QStringLiteral("NAME,PKNAME,TRAN,HOTPLUG,RM,MOUNTPOINTS")};
}

CommandResult LsblkDiskInfo::Info(const Volume& volume) {
  const CommandResult listed = runner_(Program(), Arguments());
  // A failed run is passed back unchanged, with the runner's own output.
  if (listed.ExitCode != 0) return listed;
  return FactsFromLsblk(listed.Output.toUtf8(), volume.MountPoint);
}

CommandResult LsblkDiskInfo::FactsFromLsblk(const QByteArray& json, const QString& mountPoint) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    return {1, QStringLiteral("Could not read the list of block devices.\n")};
  std::vector<BlockRow> rows;
  CollectRows(doc.object().value(QLatin1String("blockdevices")).toArray(), QString(), rows);

  const QString wanted = QDir::cleanPath(mountPoint);
  QString mounted;
  for (const BlockRow& row : rows)
    if (row.MountPoints.contains(wanted)) {
      mounted = row.Name;
      break;
    }
  if (mounted.isEmpty()) return {1, QStringLiteral("No block device is mounted there.\n")};

  // Walk from the mounted device up through every parent, each device once.
  QString transport;
  bool hotPlug = false;
  bool removable = false;
  QSet<QString> seen{mounted};
  std::deque<QString> queue{mounted};
  while (!queue.empty()) {
    const QString name = queue.front();
    queue.pop_front();
    // Every row with this name is used, so a device listed once per parent queues each of those
    // parents.
    for (const BlockRow& row : rows) {
      if (row.Name != name) continue;
      // With partition sda1 (tran empty) above disk sda (tran "usb"), the transport becomes "usb",
      // shown as "USB".
      if (transport.isEmpty()) transport = row.Transport;
      hotPlug = hotPlug || row.HotPlug;
      removable = removable || row.Removable;
      // seen keeps each name queued at most once, so a repeated or cyclic parent link cannot loop.
      if (!row.Parent.isEmpty() && !seen.contains(row.Parent)) {
        seen.insert(row.Parent);
        queue.push_back(row.Parent);
      }
    }
  }

  QString facts;
  if (!transport.isEmpty()) facts += QStringLiteral("Protocol: %1\n").arg(transport.toUpper());
  facts += QStringLiteral("Device Location: %1\n").arg(hotPlug ? "External" : "Internal");
  facts += QStringLiteral("Removable Media: %1\n").arg(removable ? "Removable" : "Fixed");
  return {0, facts};
}

}  // namespace Platform
