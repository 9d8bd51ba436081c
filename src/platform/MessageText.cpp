/*
 * Qt wrappers that pass outside text through IsolatedUtf8 via UTF-8, optionally quoting the
 * isolated result.
 */
#include "platform/MessageText.h"

#include "platform/IsolatedText.h"
#include "platform/NativeFiles.h"

namespace Platform {
QString Isolated(const QString& text) { return QString::fromStdString(IsolatedUtf8(text.toStdString())); }

// The quotes stay outside the isolate, so they keep the message's own direction.
QString Quoted(const QString& text) { return u'\'' + Isolated(text) + u'\''; }
QString QuotedName(const QByteArray& path) { return Quoted(DisplayName(path)); }
QString QuotedText(const QByteArray& path) { return Quoted(DisplayText(path)); }

}  // namespace Platform
