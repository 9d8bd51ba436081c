#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// The file a program argument names, as the file system's bytes (which need not be
// UTF-8), read as the desktop's libraries read a command-line argument: a path from
// the top folder; else, when it begins with a scheme ("file:", "http:"), a URL; else
// a path relative to the working folder, whatever it begins with ("-reverse" is a
// file of that name), made absolute against it. A file URL is read as a URL: its
// escapes give the name's bytes (%FF one byte, every byte of the name kept), and its
// host must be this computer (none, or "localhost"). Nothing, with the reason in
// error, for what names no file of this computer: another computer's file, a URL of
// another kind, a file URL with a query or a fragment (which no file name holds: a
// '?' or '#' in a name is escaped) or with an escaped '/' (%2F) in a name, one that
// does not name its file from the top folder, and an empty argument. PathArgument
// (NativeFiles.h) makes such an argument of a path.
std::optional<QByteArray> PathFromArgument(const QByteArray& argument, QString* error = nullptr);

}  // namespace Platform
