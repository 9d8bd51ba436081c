#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Texts from outside (names of files, folders and a device's items, parts of an
// address) as they stand in the program's messages and questions. Such a text may
// carry directions of its own: right-to-left letters, or a right-to-left override
// (U+202E) that would run on past the name. Set into a message as it is, it
// rearranges the words around it: "File Saved As 'rtl<U+202E>gnp.exe.osn'." reads
// "File Saved As 'rtl.'nso.exe.png", the closing quote and the full stop pulled into
// a name that seems to end in .png.
//
// The text between a first-strong isolate (U+2068) and its pop (U+2069), as
// IsolatedUtf8 (IsolatedText.h) sets it.
QString Isolated(const QString& text);
// 'text', isolated: a quoted name of a message.
QString Quoted(const QString& text);
// The last component of path, or the whole path, quoted (see DisplayName and DisplayText).
QString QuotedName(const QByteArray& path);
QString QuotedText(const QByteArray& path);

}  // namespace Platform
