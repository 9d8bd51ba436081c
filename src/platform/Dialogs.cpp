#include "platform/Dialogs.h"

#include "platform/MessageText.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace Platform {
namespace {
QPointer<QWidget>& dialogParent() {
  static QPointer<QWidget> parent;
  return parent;
}

// A message's text is shown as it is, never read as markup: it carries names from
// outside (files, folders, a device's items and volumes), and a name such as
// "<h1>BIG <a href=...>" must neither change the look of the message nor offer a
// link that would start the desktop's opener.
void ShowAsText(QMessageBox& box, const QString& text) {
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
}

// The file dialog's own questions, each about one item, named where the question has
// its %1.
const char* const kFileDialogQuestions[] = {
    "%1 already exists.\nDo you want to replace it?",
    "%1\nFile not found.\nPlease verify the correct file name was given.",
    "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
    "'%1' is write protected.\nDo you want to delete it anyway?",
    "Are you sure you want to delete '%1'?",
};

// The text of one of the file dialog's questions with its name isolated (see
// Isolated); any other text as it is. The question's words before and after the name
// are fixed and no question's words end another's, so what lies between them is
// the name, whatever it holds.
QString WithNameIsolated(const QString& text) {
  for (const char* question : kFileDialogQuestions) {
    const QString words = QFileDialog::tr(question);
    const qsizetype at = words.indexOf(QLatin1String("%1"));
    if (at < 0) continue;
    const QString before = words.left(at), after = words.mid(at + 2);
    if (text.size() >= before.size() + after.size() && text.startsWith(before) && text.endsWith(after))
      return before + Isolated(text.mid(before.size(), text.size() - before.size() - after.size())) + after;
  }
  return text;
}

// The file dialog asks questions of its own about the names it lists ("... already
// exists. Do you want to replace it?", a delete, a file not found) in message boxes
// that would read a name as markup and set it among the question's words as it is.
// While one is up, every message box that opens shows its text as text, with the
// name of such a question isolated.
class MessagesAsText final : public QObject {
 public:
  MessagesAsText() { qApp->installEventFilter(this); }
  ~MessagesAsText() override { qApp->removeEventFilter(this); }
  MessagesAsText(const MessagesAsText&) = delete;
  MessagesAsText& operator=(const MessagesAsText&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Before the box is first shown (and sized for its text).
    if (event->type() == QEvent::Polish)
      if (auto* box = qobject_cast<QMessageBox*>(watched)) ShowAsText(*box, WithNameIsolated(box->text()));
    return QObject::eventFilter(watched, event);
  }
};

class RealDialogs final : public Dialogs {
 public:
  void Message(const QString& text, const QString& title, Icon icon) override {
    QMessageBox box(dialogParent());
    ShowAsText(box, text);
    box.setWindowTitle(title);
    switch (icon) {
      case Icon::Information: box.setIcon(QMessageBox::Information); break;
      case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
      case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
      case Icon::Question: box.setIcon(QMessageBox::Question); break;
      case Icon::None: break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
  }
  Answer AskYesNoCancel(const QString& text, const QString& title) override {
    QMessageBox box(QMessageBox::Question, title, QString(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    dialogParent());
    ShowAsText(box, text);
    box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::Cancel: return Answer::Cancel;
      default: return Answer::No;
    }
  }
  QString OpenFile(const QString& filter) override {
    const MessagesAsText plain;
    return QFileDialog::getOpenFileName(dialogParent(), QString(), QString(), filter);
  }
  QString SaveFile(const QString& initialFolder, const QString& suggestedName, const QString& filter) override {
    // The folder and the name are given apart: the name may go down folders that the
    // dialog cannot show (named by bytes that are not text), and as one path the
    // dialog would start in the working folder instead.
    QFileDialog dialog(dialogParent(), QString(), initialFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(suggestedName);
    const MessagesAsText plain;
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
  }
  bool SelectColor(QColor& colour, const QString& prompt, QWidget* over) override {
    // Over the window that asked, so that the focus goes back to it afterwards,
    // whichever window the toolkit holds active as the button is clicked (none,
    // where the desktop's focus follows the pointer).
    const QColor chosen = QColorDialog::getColor(colour, over ? over->window() : dialogParent().data(), prompt);
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
  }
};

Dialogs*& installed() {
  static Dialogs* d = nullptr;
  return d;
}
}  // namespace

Dialogs& dialogs() {
  static RealDialogs real;
  return installed() ? *installed() : real;
}

void SetDialogs(Dialogs* d) { installed() = d; }
void SetDialogParent(QWidget* parent) { dialogParent() = parent; }

}  // namespace Platform
