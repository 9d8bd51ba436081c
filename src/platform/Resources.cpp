/*
 * Finds the resource folder in this order: an override set through SetResourceFolder, then
 * "resources" beside the executable, then an installed share tree. When none of these is a folder,
 * it returns the path beside the executable anyway. ResourcePath returns empty for a name that
 * does not exist there.
 */
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Platform {
namespace {
QString& overrideFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString ResourceFolder() {
  if (!overrideFolder().isEmpty()) return overrideFolder();
  const QString appDir = QCoreApplication::applicationDirPath();
  const QString beside = QDir(appDir).filePath("resources");
  if (QFileInfo(beside).isDir()) return beside;
  const QString installed =
      QDir(appDir).filePath("../share/" + QCoreApplication::applicationName() + "/resources");
  // Canonicalised so that the "../" step is resolved out of the returned path.
  if (QFileInfo(installed).isDir()) return QDir(installed).canonicalPath();
  return beside;
}

void SetResourceFolder(const QString& folder) { overrideFolder() = folder; }

QString ResourcePath(const QString& name) {
  const QString path = QDir(ResourceFolder()).filePath(name);
  return QFileInfo::exists(path) ? path : QString();
}

}  // namespace Platform
