/*
 * Turns a command-line argument into the file system's bytes for a path. An argument beginning
 * with '/' is kept as it is. One that begins with a scheme is either read as a file URL or
 * refused. Anything else is made absolute against the working folder. Refuse fills in the reason
 * only when the caller passed somewhere to put it, and returns nothing either way.
 */
#include "platform/ProgramArguments.h"

#include "platform/MessageText.h"
#include "platform/NativeFilesDetail.h"

#include <QUrl>

#include <cctype>
#include <cerrno>

namespace Platform {
namespace {
std::optional<QByteArray> Refuse(QString* error, const QString& reason) {
  if (error) *error = reason;
  return std::nullopt;
}

// The scheme the argument begins with (ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
// followed by ':'), lower case; empty when it begins with none.
QByteArray SchemeOf(const QByteArray& argument) {
  const qsizetype colon = argument.indexOf(':');
  // colon < 1 rules out both "no colon" (-1) and a leading colon (0); "./a:b" begins with '.', so
  // it has no scheme and stays a relative path.
  if (colon < 1 || !std::isalpha(static_cast<unsigned char>(argument[0]))) return {};
  for (qsizetype i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(argument[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return argument.left(colon).toLower();
}

// The bytes a file URL names. Bytes beyond ASCII given as they are (a desktop may
// pass a name unescaped) are escaped first, so that each stays the byte it is.
std::optional<QByteArray> PathOfFileUrl(const QByteArray& argument, QString* error) {
  QByteArray escaped;
  for (const char c : argument) {
    const auto b = static_cast<unsigned char>(c);
    // Control bytes and bytes from 0x80 up become %XX escapes (0x0A becomes "%0A" after padding),
    // so that each one decodes back to that single byte instead of being read as a character.
    if (b >= 0x80 || b < 0x20) escaped += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    else escaped += c;
  }
  const QUrl url(QString::fromLatin1(escaped), QUrl::TolerantMode);
  if (!url.isValid()) return Refuse(error, "it is not a valid file URL: " + url.errorString());
  const QString host = url.host();
  if (!host.isEmpty() && host != QLatin1String("localhost"))
    return Refuse(error, "it lies on another computer (" + Isolated(url.authority()) + "), not on this one.");
  if (url.authority() != host)
    return Refuse(error, "its file URL names a user or a port (" + Isolated(url.authority()) + "), which no file has.");
  if (url.hasQuery())
    return Refuse(error, "its file URL has a query (?" + Isolated(url.query()) +
                             "), which is no part of a file name (a '?' in a name is written %3F).");
  if (url.hasFragment())
    return Refuse(error, "its file URL has a fragment (#" + Isolated(url.fragment()) +
                             "), which is no part of a file name (a '#' in a name is written %23).");
  const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  // Checked while the path is still escaped, because decoding %2F would yield a '/' that splits
  // one name into two; toUpper also catches "%2f".
  if (encoded.toUpper().contains("%2F"))
    return Refuse(error, QStringLiteral("its file URL holds an escaped '/' (%2F), which no file name can hold."));
  if (!encoded.startsWith('/'))
    return Refuse(error, QStringLiteral("its file URL does not name the file from the top folder (file:///...)."));
  // Each %XX becomes one byte again, so "/a%20b" gives "/a b".
  return QByteArray::fromPercentEncoding(encoded);
}
}  // namespace

std::optional<QByteArray> PathFromArgument(const QByteArray& argument, QString* error) {
  if (argument.isEmpty()) return Refuse(error, qt_error_string(ENOENT));
  if (argument.startsWith('/')) return argument;
  const QByteArray scheme = SchemeOf(argument);
  if (scheme == "file") return PathOfFileUrl(argument, error);
  if (!scheme.isEmpty())
    return Refuse(error, "it is an address of another kind (" + QString::fromLatin1(scheme) +
                             ":), not a file of this computer (a file of that name in the working folder is named ./" +
                             Isolated(QString::fromUtf8(argument)) + ").");
  // A name with no scheme, such as "-reverse", is joined onto the working folder.
  return Absolute(argument);
}

}  // namespace Platform
