#pragma once

#include "platform/Dialogs.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <deque>
#include <vector>

// Answers dialogs from queues and records what was shown.
class FakeDialogs : public Platform::Dialogs {
 public:
  FakeDialogs() { Platform::SetDialogs(this); }
  ~FakeDialogs() override { Platform::SetDialogs(nullptr); }

  void Message(const QString& text, const QString&, Icon) override {
    messages << text;
    if (onMessage) onMessage();
  }
  Answer AskYesNoCancel(const QString& text, const QString& title) override {
    questions << title + ": " + text;
    if (onQuestion) onQuestion();
    if (answers.empty()) return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  QString OpenFile(const QString& filter) override {
    filters << filter;
    if (onOpenFile) onOpenFile();
    return pop(openPaths);
  }
  QString SaveFile(const QString& folder, const QString& name, const QString& filter) override {
    saveRequests << folder + "|" + name + "|" + filter;
    if (onSaveFile) onSaveFile();
    const QString answer = pop(savePaths);
    return answer == TakeTheOffer ? AsTheDialogGivesItBack(folder, name) : answer;
  }
  // An answer of the save dialog: the suggestion taken unchanged.
  static inline const QString TakeTheOffer = QStringLiteral("<the offer taken unchanged>");
  // What the real dialog gives back when its suggestion is taken: the name in the
  // folder it was asked to start in; where that folder is not there, in the folder
  // above it, and where that is not there either, in the working folder.
  static QString AsTheDialogGivesItBack(const QString& folder, const QString& name) {
    const QString above = QFileInfo(folder).absolutePath();
    return QDir(QFileInfo(folder).isDir()  ? folder
                : QFileInfo(above).isDir() ? above
                                           : QDir::currentPath())
        .filePath(name);
  }

  // Records the colour the picker opened on; answers with the queued choice, or
  // cancels when none is queued. onColour runs while the picker is "open".
  bool SelectColor(QColor& colour, const QString&, QWidget* over) override {
    colourRequests.push_back(colour);
    colourOver.push_back(over);
    if (onColour) onColour();
    if (colourAnswers.empty()) return false;
    colour = colourAnswers.front();
    colourAnswers.pop_front();
    return true;
  }

  QStringList messages, questions, filters, saveRequests;
  std::vector<QColor> colourRequests;
  std::vector<QPointer<QWidget>> colourOver;  // the window each picker opened over
  std::deque<QColor> colourAnswers;
  std::function<void()> onColour;
  std::deque<Answer> answers;
  std::deque<QString> openPaths, savePaths;
  // Runs while a message is up, before it is closed.
  std::function<void()> onMessage;
  // Runs while a question is open, before it is answered.
  std::function<void()> onQuestion;
  // Runs while the open dialog is up, before it is answered.
  std::function<void()> onOpenFile;
  // Runs while the save dialog is up, before it is answered.
  std::function<void()> onSaveFile;

 private:
  static QString pop(std::deque<QString>& q) {
    if (q.empty()) return QString();
    QString s = q.front();
    q.pop_front();
    return s;
  }
};
