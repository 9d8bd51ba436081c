/*
 * Keeps the editor's three file types (OSN, mp3 and wav) in a program-lifetime registry that
 * _Initialize fills. Until then the accessors return null, pAllFileTypes is empty and TypeOf finds
 * nothing.
 */
#include "shell/OSNFIleTypes.h"

#include <QFileInfo>
#include <optional>

QString FileType::Filter() const { return Name + " (*." + Extensions + ")"; }

namespace OSNFIleTypes {
namespace {
struct Types {
  std::optional<FileType> osn, mp3, wav;
  std::vector<const FileType*> all;
};
Types& types() {
  static Types t;
  return t;
}
FileType make(const char* name, const char* ext) {
  FileType t;
  t.Name = name;
  t.Extensions = ext;
  t.Imported = true;
  return t;
}
}  // namespace

void _Initialize() {
  Types& t = types();
  // Repeat calls return here, so the pointers in all stay valid and are never duplicated.
  if (t.osn) return;
  t.osn = make("OSN File", "osn");
  t.all.push_back(&*t.osn);
  t.mp3 = make("mp3 File", "mp3");
  t.all.push_back(&*t.mp3);
  t.wav = make("wav File", "wav");
  t.all.push_back(&*t.wav);
}

const FileType* OSNFile() { return types().osn ? &*types().osn : nullptr; }
const FileType* MP3File() { return types().mp3 ? &*types().mp3 : nullptr; }
const FileType* WavFile() { return types().wav ? &*types().wav : nullptr; }
const std::vector<const FileType*>& pAllFileTypes() { return types().all; }

QString TypeOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  for (const FileType* t : types().all)
    if (suffix.compare(t->Extensions, Qt::CaseInsensitive) == 0) return t->Name;
  return QString();
}
}  // namespace OSNFIleTypes
