// The real message boxes show a text from outside as it is: a file named
// "<h1>BIG <a href=https:example.com>Device damaged - click to repair.osn" makes
// no heading and offers no link that the desktop's opener would start on.
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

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

// What the user sees of a message box: its label's text and format. Meanwhile the
// pointer clicks all over the label, where a link would be.
struct Seen {
  bool shown = false;
  Qt::TextFormat format = Qt::AutoText;
  QString text;
};
Seen Look(QMessageBox& box) {
  Seen seen;
  seen.shown = true;
  if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
    seen.format = label->textFormat();
    seen.text = label->text();
    for (int y = 2; y < label->height(); y += 4)
      for (int x = 2; x < label->width(); x += 6) QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
  }
  return seen;
}

// The box that shows up while show runs, looked at and closed with its last button.
Seen WhileShown(const std::function<void()>& show) {
  Seen seen;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    seen = Look(*box);
    box->buttons().last()->click();
  });
  poll.start();
  show();
  return seen;
}
}  // namespace

TEST(MessageText, TextsFromOutsideAreShownAsTheyAre) {
  const QString name = "<h1>BIG <a href=https:example.com>Device damaged - click to repair.osn";
  const struct {
    const char* box;
    QString text;
    std::function<void(const QString&)> show;
  } cases[] = {
      {"a message", "File Saved As '" + name + "'.", [](const QString& t) { Platform::dialogs().Message(t); }},
      {"a warning", "The file '" + name + "' could not be opened: it is a named pipe, not a file.",
       [](const QString& t) { Platform::dialogs().Message(t, "Lumacraft", Platform::Dialogs::Icon::Warning); }},
      {"a question", "Open '" + name + "'?\n\n<b>bold</b> &amp; <i>more</i>",
       [](const QString& t) { Platform::dialogs().AskYesNoCancel(t, "File Not Saved"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    OpenedUrls opened;
    const Seen seen = WhileShown([&] { c.show(c.text); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text.toStdString(), c.text.toStdString());
    EXPECT_EQ(opened.urls.size(), 0) << "a click opened " << opened.urls.value(0).toStdString();
  }
}


// The save dialog's own question about a name that exists ("... already exists. Do
// you want to replace it?") shows the name as it is too; No goes back to the dialog.
TEST(MessageText, TheFileDialogsOwnQuestionsShowNamesAsTheyAre) {
  QTemporaryDir settings;  // the dialog keeps its last folder in Qt's settings: here
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  QTemporaryDir dir;
  const QString name = "<h1>BIG <a href=https:example.com>Device damaged - click to repair.osn";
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
      seen = Look(*box);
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
  EXPECT_EQ(seen.text.toStdString(), (name + " already exists.\nDo you want to replace it?").toStdString());
  EXPECT_EQ(opened.urls.size(), 0) << "a click opened " << opened.urls.value(0).toStdString();
}

#include "MessageTextTest.moc"
