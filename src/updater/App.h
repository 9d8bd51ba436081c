#pragma once

#include "platform/DialogFocus.h"

#include <QApplication>

namespace Flashwell {

// Flashwell's application object: its version data and the rule that closing the
// only window ends the program.
class App : public QApplication {
  Q_OBJECT
 public:
  App(int& argc, char** argv);

  // The application's own Open event: quit when the last window closes.
  void Event_Open();

  static constexpr int MajorVersion = 1;
  static constexpr int MinorVersion = 5;
  static constexpr int BugVersion = 0;
  static constexpr int NonReleaseVersion = 0;
  static constexpr int StageCode = 3;  // final release
  static constexpr const char* ShortVersion = "1.5.0";
  static constexpr const char* PackageInfo = "Ondravel Firmware Updater";
  static constexpr const char* LongVersion = "Copyright Ondravel. All rights reserved.";

  // The version text shown in the window's title.
  static QString Version() { return QString::fromLatin1(ShortVersion); }

 private:
  // A message box gives the keys back to the wizard as it goes.
  Platform::DialogFocus dialogFocus_;
};

}  // namespace Flashwell
