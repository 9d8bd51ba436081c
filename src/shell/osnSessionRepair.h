#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The repair of a session whose header promises more segments than its image
// holds: lowers the header's count, in one step, to the segments the image
// holds whole, offers to save the session, says that the program closes,
// starts the program again on the saved file (or on the new-session template
// when nothing was saved) and quits.
//
// Install() makes it the session's repair handler. A damaged read only asks for
// the repair; it runs once per run, later, from the event loop, never inside
// the table fill or paint that read the field.
class osnSessionRepair {
 public:
  struct Hooks {
    // Before anything else: the edits the user has in hand (an open editor or
    // detail window) are dropped, so that nothing rebuilds the session from the
    // table once its count is lowered.
    std::function<void()> Settle;
    std::function<bool()> Save;     // the window's save: true when the file was written
    std::function<void(int)> Quit;  // ends the program with an exit code
  };

  static const QString MismatchMessage;
  static const QString SavedMessage;
  static const QString NotSavedMessage;

  explicit osnSessionRepair(Hooks hooks);
  ~osnSessionRepair();  // uninstalls itself
  osnSessionRepair(const osnSessionRepair&) = delete;
  osnSessionRepair& operator=(const osnSessionRepair&) = delete;

  void Install();
  // Called for every damaged read; queues the repair the first time.
  void Request();
  bool Requested() const { return requested_; }
  // The repair itself, in order; runs once however often it is called.
  void FixAndReload();

 private:
  Hooks hooks_;
  QObject queue_;  // context of the queued repair: nothing runs after destruction
  bool installed_ = false;
  bool requested_ = false;
  bool ran_ = false;
};
