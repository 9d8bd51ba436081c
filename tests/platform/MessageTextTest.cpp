// The real message boxes show a text from outside as it is: a file named
// "<h1>BIG <a href=https:example.com>Device damaged - click to repair.osn" makes
// no heading and offers no link that the desktop's opener would start on; and one
// named "rtl<U+202E>gnp.exe.osn" leaves the words around it where they are.
#include "platform/Dialogs.h"
#include "platform/MessageText.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Records every URL the desktop's opener is asked to open.
class OpenedUrls : public QObject {
  Q_OBJECT
 public:
  OpenedUrls() {
    for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~OpenedUrls() override {
    for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  QStringList urls;
 public slots:
  void Open(const QUrl& url) { urls << url.toString(); }
};

// Where a character of a label's text is drawn: its line, and the x of its edges.
struct Drawn {
  int line = -1;
  qreal left = 0, right = 0;
  qreal middle() const { return (left + right) / 2; }
};

// Each character of the label's text as Qt draws it there. A label that does not
// wrap draws its text as one paragraph, its line breaks made line separators; one
// that wraps takes each of its lines as a paragraph of its own.
std::vector<Drawn> DrawnCharacters(const QLabel& label) {
  const QString text = label.text();
  std::vector<Drawn> drawn(static_cast<size_t>(text.size()));
  const auto take = [&drawn](const QTextLayout& layout, int from, int length, int lineBase) {
    for (int i = 0; i < length; ++i) {
      const QTextLine line = layout.lineForTextPosition(i);
      if (!line.isValid()) continue;
      const qreal a = line.cursorToX(i, QTextLine::Leading), b = line.cursorToX(i, QTextLine::Trailing);
      drawn[static_cast<size_t>(from + i)] = {lineBase + line.lineNumber(), std::min(a, b), std::max(a, b)};
    }
  };
  if (!label.wordWrap()) {
    QString lines = text;
    lines.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, label.font());
    QTextOption option;
    option.setTextDirection(label.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    take(layout, 0, lines.size(), 0);
    return drawn;
  }
  QTextDocument document;
  document.setDefaultFont(label.font());
  document.setPlainText(text);
  document.setTextWidth(label.contentsRect().width());
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    document.documentLayout()->blockBoundingRect(b);  // lays the block out
    take(*b.layout(), b.position(), b.length() - 1, 1000 * b.blockNumber());
  }
  return drawn;
}

// The program's own words of the label's text (words: what stands before, between
// and after the names) are drawn in their order, left to right on each line, and the
// characters of a name between the words it stands between.
void ExpectWordsInOrder(const QLabel& label, const QStringList& words) {
  const QString text = label.text();
  ASSERT_TRUE(text.startsWith(words.front())) << text.toStdString();
  std::vector<bool> ofName(static_cast<size_t>(text.size()), false);
  qsizetype at = words.front().size();
  for (qsizetype k = 1; k < words.size(); ++k) {
    const qsizetype next = k + 1 < words.size() ? text.indexOf(words[k], at) : text.size() - words[k].size();
    ASSERT_GE(next, at) << text.toStdString();
    std::fill(ofName.begin() + at, ofName.begin() + next, true);
    at = next + words[k].size();
  }
  const std::vector<Drawn> drawn = DrawnCharacters(label);
  const auto at_ = [&drawn](qsizetype i) -> const Drawn& { return drawn[static_cast<size_t>(i)]; };
  const auto shows = [&](qsizetype i) { return at_(i).line >= 0 && at_(i).right - at_(i).left > 0.01; };
  const auto word = [&](qsizetype i) { return shows(i) && !ofName[static_cast<size_t>(i)]; };
  qsizetype previous = -1;  // the program's last character shown, on this line
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!shows(i)) continue;
    if (previous >= 0 && at_(previous).line != at_(i).line) previous = -1;
    if (previous >= 0) {
      EXPECT_GT(at_(i).middle(), at_(previous).middle())
          << "character " << i << " is drawn left of the word before it in " << text.toStdString();
    }
    if (word(i)) {
      previous = i;
      continue;
    }
    for (qsizetype j = i + 1; j < text.size(); ++j) {
      if (!word(j)) continue;
      if (at_(j).line == at_(i).line) {
        EXPECT_LT(at_(i).middle(), at_(j).middle())
            << "character " << i << " of a name is drawn right of the word after it in " << text.toStdString();
      }
      break;
    }
  }
}

// What the user sees of a message box: its label's text and format, and whether the
// words of the text are drawn in their order. Meanwhile the pointer clicks all over
// the label, where a link would be.
struct Seen {
  bool shown = false;
  Qt::TextFormat format = Qt::AutoText;
  QString text;
};
Seen Look(QMessageBox& box, const QStringList& words) {
  Seen seen;
  seen.shown = true;
  if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
    seen.format = label->textFormat();
    seen.text = label->text();
    ExpectWordsInOrder(*label, words);
    for (int y = 2; y < label->height(); y += 4)
      for (int x = 2; x < label->width(); x += 6) QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
  }
  return seen;
}

// The box that shows up while show runs, looked at and closed with its last button.
Seen WhileShown(const std::function<void()>& show, const QStringList& words) {
  Seen seen;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    seen = Look(*box, words);
    box->buttons().last()->click();
  });
  poll.start();
  show();
  return seen;
}

// Names from outside: markup; the override of the file that seems a picture; right-
// to-left letters with a number; and names with marks that would end an isolate
// early (a pop of its own), outlive it (an isolate left open after a right-to-left
// letter) or break out of it (a new line, in a name long enough to be wrapped).
const QString kNames[] = {
    "<h1>BIG <a href=https:example.com>Device damaged - click to repair.osn",
    QStringLiteral("rtl\u202Egnp.exe.osn"),
    QStringLiteral("\u05E9\u05DC\u05D5\u05DD 2.osn"),
    QStringLiteral("a\u2069\u202Eb.osn"),
    QStringLiteral("\u05D0\u2067\u202Ec.osn"),
    QStringLiteral("d\n\u202Ethe name of a session that goes on and on, well past the end of a line.osn"),
};

// The isolate marks the name's characters stand between, taken away.
QString WithoutIsolates(QString text) {
  text.remove(QChar(0x2068));
  text.remove(QChar(0x2069));
  return text;
}
}  // namespace

// Each message and question, with the names in it as the program quotes them, is
// shown as it is, and the name keeps to its place between the words around it.
TEST(MessageText, TextsFromOutsideAreShownAsTheyAre) {
  const struct {
    const char* box;
    QStringList words;  // around the names
    std::function<void(const QString&)> show;
  } cases[] = {
      {"a message", {"File Saved As ", "."}, [](const QString& t) { Platform::dialogs().Message(t); }},
      {"a warning with two names",
       {"The file ", " was not saved: it is a link to ", ", which leads nowhere."},
       [](const QString& t) { Platform::dialogs().Message(t, "Lumacraft", Platform::Dialogs::Icon::Warning); }},
      {"a question",
       {"Open ", "?\n\n<b>bold</b> &amp; <i>more</i>"},
       [](const QString& t) { Platform::dialogs().AskYesNoCancel(t, "File Not Saved"); }},
  };
  for (const QString& name : kNames) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.box) + " naming " + name.toStdString());
      QString text = c.words.front();
      QStringList quotedWords = c.words;  // the quotes are the program's
      for (qsizetype k = 1; k < c.words.size(); ++k) {
        text += Platform::Quoted(name) + c.words[k];
        quotedWords[k - 1] += u'\'';
        quotedWords[k].prepend(u'\'');
      }
      OpenedUrls opened;
      const Seen seen = WhileShown([&] { c.show(text); }, quotedWords);
      ASSERT_TRUE(seen.shown);
      EXPECT_EQ(seen.format, Qt::PlainText);
      EXPECT_EQ(seen.text.toStdString(), text.toStdString());
      const QString quoted = Platform::Quoted(name);
      EXPECT_TRUE(quoted.startsWith(QStringLiteral("'\u2068")) && quoted.endsWith(QStringLiteral("\u2069'")));
      EXPECT_EQ(WithoutIsolates(quoted).toStdString(), WithoutIsolates("'" + name + "'").toStdString());
      EXPECT_EQ(opened.urls.size(), 0) << "a click opened " << opened.urls.value(0).toStdString();
    }
  }
}

// The save dialog's own question about a name that exists ("... already exists. Do
// you want to replace it?") shows the name as it is too, and keeps it from the words
// around it; No goes back to the dialog.
TEST(MessageText, TheFileDialogsOwnQuestionsShowNamesAsTheyAre) {
  QTemporaryDir settings;  // the dialog keeps its last folder in Qt's settings: here
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  const QString question = " already exists.\nDo you want to replace it?";
  for (const QString& name : {kNames[0], kNames[1], kNames[2]}) {
    SCOPED_TRACE(name.toStdString());
    QTemporaryDir dir;
    QFile existing(dir.filePath(name));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    OpenedUrls opened;
    Seen seen;
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen = Look(*box, {"", question});
        box->button(QMessageBox::No)->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        // The name as offered, taken with Return; once the question was answered No,
        // the dialog is cancelled.
        if (seen.shown) {
          poll.stop();
          dialog->reject();
        } else if (!answered) {
          answered = true;
          // From the event loop: the question it opens runs a loop of its own, in
          // which this timer must fire again.
          if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit"))
            QTimer::singleShot(0, field, [field] { QTest::keyClick(field, Qt::Key_Return); });
        }
      }
    });
    poll.start();
    const QString chosen = Platform::dialogs().SaveFile(dir.path(), name, "OSN File (*.osn)");
    EXPECT_EQ(chosen.toStdString(), "");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text.toStdString(),
              (QStringLiteral("\u2068") + name + QStringLiteral("\u2069") + question).toStdString());
    EXPECT_EQ(opened.urls.size(), 0) << "a click opened " << opened.urls.value(0).toStdString();
  }
}

#include "MessageTextTest.moc"
