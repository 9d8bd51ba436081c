#include "platform/MessageText.h"

#include "platform/NativeFiles.h"

namespace Platform {
namespace {
const QChar kFirstStrongIsolate(0x2068);
const QChar kPopDirectionalIsolate(0x2069);

// One paragraph's part of a text, isolated. Its pops that close none of its own
// isolates are given isolates to close at its start, and its isolates that it leaves
// open are closed at its end: the last pop is always the one that ends the part.
QString IsolatedPart(const QString& part) {
  if (part.isEmpty()) return part;
  qsizetype open = 0, unmatched = 0;
  for (const QChar c : part) {
    switch (c.direction()) {
      case QChar::DirLRI:
      case QChar::DirRLI:
      case QChar::DirFSI:
        ++open;
        break;
      case QChar::DirPDI:
        if (open > 0)
          --open;
        else
          ++unmatched;
        break;
      default:
        break;
    }
  }
  return QString(unmatched + 1, kFirstStrongIsolate) + part + QString(open + 1, kPopDirectionalIsolate);
}
}  // namespace

QString Isolated(const QString& text) {
  QString isolated;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i].direction() != QChar::DirB) continue;
    isolated += IsolatedPart(text.mid(start, i - start));
    if (i < text.size()) isolated += text[i];
    start = i + 1;
  }
  return isolated;
}

QString Quoted(const QString& text) { return u'\'' + Isolated(text) + u'\''; }
QString QuotedName(const QByteArray& path) { return Quoted(DisplayName(path)); }
QString QuotedText(const QByteArray& path) { return Quoted(DisplayText(path)); }

}  // namespace Platform
