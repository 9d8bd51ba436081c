#pragma once

#include <QString>
#include <vector>

// The document types the editor knows, by name and extension.
struct FileType {
  QString Name;
  QString Extensions;
  QString MacType;
  QString MacCreator;
  QString MimeType;
  bool Imported = false;
  QString ConformsTo;
  // Name filter for file dialogs, e.g. "OSN File (*.osn)".
  QString Filter() const;
};

namespace OSNFIleTypes {
void _Initialize();
const FileType* OSNFile();
const FileType* MP3File();
const FileType* WavFile();
const std::vector<const FileType*>& pAllFileTypes();
// The name of the type whose extension the file has (letter case ignored); empty when none.
QString TypeOf(const QString& path);
}  // namespace OSNFIleTypes
