#pragma once

#include <QString>

class QColor;
class QWidget;

namespace Platform {

// Modal dialogs. The running program uses the real ones; tests install a fake
// that answers without a display.
class Dialogs {
 public:
  enum class Answer { Yes, No, Cancel, Ok };
  enum class Icon { None, Information, Warning, Critical, Question };

  virtual ~Dialogs() = default;
  // A message box with an OK button.
  virtual void Message(const QString& text, const QString& title = QString(), Icon icon = Icon::None) = 0;
  // Yes, No and Cancel, with No as the default button.
  virtual Answer AskYesNoCancel(const QString& text, const QString& title) = 0;
  // Empty when the user cancels. filter is a Qt name filter, e.g. "OSN File (*.osn)".
  virtual QString OpenFile(const QString& filter) = 0;
  // Starts in initialFolder with suggestedName in the name field; the name may go
  // down folders (a/b.osn). Taking the suggestion gives initialFolder + "/" +
  // suggestedName.
  virtual QString SaveFile(const QString& initialFolder, const QString& suggestedName, const QString& filter) = 0;
  // The system colour picker, opened on colour over the window that asks (over), to
  // which it belongs. True when the user confirmed; the choice is then in colour.
  // False when the user cancelled; colour is unchanged.
  virtual bool SelectColor(QColor& colour, const QString& prompt, QWidget* over) = 0;
};

Dialogs& dialogs();
// Installs d (not owned); nullptr restores the real dialogs.
void SetDialogs(Dialogs* d);
// Parent for the real dialogs (the main window).
void SetDialogParent(QWidget* parent);

}  // namespace Platform
