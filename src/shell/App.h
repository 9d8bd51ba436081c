#pragma once

#include "platform/VolumeFileSystem.h"
#include "platform/DialogFocus.h"

#include <QApplication>
#include <functional>

class SessionView;

// The editor's application object. Every road that opens a session ends in
// Event_OpenDocument.
class App : public QApplication {
  Q_OBJECT
 public:
  App(int& argc, char** argv);

  static App* Instance();

  // Version data.
  static constexpr int MajorVersion = 3;
  static constexpr int MinorVersion = 2;
  static constexpr int BugVersion = 0;
  static constexpr int NonReleaseVersion = 0;
  static constexpr int StageCode = 2;
  static constexpr const char* ShortVersion = "3.2.0";
  static constexpr const char* LongVersion = "Lumacraft 3.2.0, session editor";
  static constexpr const char* PackageInfo = "Ondravel Lumacraft";

  QString Version() const { return applicationVersion(); }

  void Event_Open();
  // Opens path as the current session, shown in the document view. A file that
  // cannot be read leaves the current session as it was and tells the user why. A
  // path given as bytes is the file system's own (a file name need not be UTF-8).
  // With volume given, a file that does not lie on that device volume's file system
  // is not read.
  void Event_OpenDocument(const QString& path);
  void Event_OpenDocument(const QByteArray& path, const std::optional<Platform::VolumeFileSystem>& volume = {});
  // The desktop's request to open a file (command line, file-open event): asks
  // about unsaved changes first, through the installed question.
  void OpenFromDesktop(const QString& path);
  void OpenFromDesktop(const QByteArray& path, const std::optional<Platform::VolumeFileSystem>& volume = {});
  // The files the command line names: every argument after the program's name,
  // whatever it begins with; the program takes no options. A first "--" (which
  // ends the options of a program that takes some) is passed over.
  static QByteArrayList FileArguments(int argc, char** argv);
  // A file named on the command line, by its path or a file URL (see
  // Platform::PathFromArgument): opened as the desktop's request; an argument that
  // names no file of this computer is refused with its reason, as a file that
  // cannot be read is.
  void OpenArgument(const QByteArray& argument);
  // Answers true when the pending replacement must not go on.
  void SetUnsavedChangesQuestion(std::function<bool()> ask) { askBeforeReplacing_ = std::move(ask); }
  // The view that shows the opened session: the main window, which the accessor
  // creates on first use.
  void SetDocumentView(std::function<SessionView&()> view) { documentView_ = std::move(view); }

 protected:
  bool event(QEvent* e) override;

 private:
  // Tells the user (and the debug log) that the file named path was not opened.
  static void NotOpened(const QByteArray& path, const QString& reason);

  Platform::DialogFocus dialogFocus_;
  std::function<bool()> askBeforeReplacing_;
  std::function<SessionView&()> documentView_;
};
