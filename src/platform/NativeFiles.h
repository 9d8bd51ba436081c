#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <optional>
#include <vector>

namespace Platform {

// Files by the names the file system stores: bytes, which need not be valid UTF-8.
// Text cannot carry every such name back (bytes it cannot decode are replaced), so
// a path that has to find its item again stays bytes, and text is made of it only
// to show it.

// The name or path as text to show: undecodable bytes become U+FFFD.
QString DisplayText(const QByteArray& path);
// The last component of path as text to show.
QString DisplayName(const QByteArray& path);

// What the file system says of an item, links followed.
struct FileFacts {
  bool Folder = false;
  bool RegularFile = false;
  QDateTime Modified;
};
// Nothing when there is no item at path (or a link leads nowhere).
std::optional<FileFacts> FactsOf(const QByteArray& path);

// Opens file for reading the item at path; false with the system's reason in error.
bool OpenForReading(QFile& file, const QByteArray& path, QString* error = nullptr);

// One item of a folder.
struct FolderEntry {
  QByteArray Name;
  FileFacts Facts;
};
// The items of folder that lie on the volume mounted at volume, hidden ones
// included, by their stored names. A link is followed only when its target lies on
// the volume; a link that leads off it, or nowhere, is left out. Nothing when folder
// cannot be read as a folder or does not itself lie on the volume.
std::optional<std::vector<FolderEntry>> ListFolder(const QByteArray& folder, const QByteArray& volume);

// folder + "/" + name.
QByteArray ChildPath(const QByteArray& folder, const QByteArray& name);

}  // namespace Platform
