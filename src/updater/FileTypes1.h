#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace Flashwell {

struct FileType {
  QString Name;
  QString Extensions;
  QString MacType, MacCreator, MimeType;
  bool Imported = false;
  QString ConformsTo;
  // The open dialog's filter, e.g. "binary/QV_FW (*.bin)".
  QString Filter() const;
};

// Flashwell's file types: the firmware image only.
namespace FileTypes1 {
void _Initialize();
// nullptr before _Initialize has run.
const FileType* OFirmware();
const std::vector<FileType>& All();
}  // namespace FileTypes1

}  // namespace Flashwell
