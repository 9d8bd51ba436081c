#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {

// Starts programs as separate processes (a program and its arguments, no shell).
class Launcher {
 public:
  virtual ~Launcher() = default;
  // True when the program was started.
  virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
  // Opens a file or folder, given by its path as the file system stores it, with
  // the desktop's default application for it. True when the opener was started.
  bool OpenWithDefaultApp(const QByteArray& path);
  // The desktop's opener of files with their default application.
  static QString DefaultAppOpener();
};

Launcher& launcher();
// Installs l (not owned); nullptr restores the real launcher.
void SetLauncher(Launcher* l);

}  // namespace Platform
