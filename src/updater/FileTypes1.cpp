/*
 * Registers the updater's one firmware file type, once, in a static list. OFirmware returns null
 * until _Initialize runs.
 */
#include "updater/FileTypes1.h"

#include "updater/core/FirmwareImages.h"

#include <memory>

namespace Flashwell {
namespace {
std::vector<FileType>& allTypes() {
  static std::vector<FileType> types;
  return types;
}
}  // namespace

QString FileType::Filter() const {
  QStringList patterns;
  // Extensions may list several entries separated by ';', each one trimmed and prefixed with "*":
  // ".a; .b" gives "Name (*.a *.b)".
  for (const QString& ext : Extensions.split(';', Qt::SkipEmptyParts)) patterns << "*" + ext.trimmed();
  return Name + " (" + patterns.join(' ') + ")";
}

namespace FileTypes1 {
void _Initialize() {
  if (!allTypes().empty()) return;
  FileType t;
  t.Name = QString::fromLatin1(kFirmwareTypeName);
  t.Extensions = QString::fromLatin1(kFirmwareExtension);
  t.Imported = true;
  allTypes().push_back(t);
}
// The pointer stays valid because _Initialize appends only once, so the vector never grows after
// that.
const FileType* OFirmware() { return allTypes().empty() ? nullptr : &allTypes().front(); }
const std::vector<FileType>& All() { return allTypes(); }
}  // namespace FileTypes1

}  // namespace Flashwell
