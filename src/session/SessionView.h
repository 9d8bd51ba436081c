#pragma once

#include <functional>

class osnSession;

// What the session model needs of the window that shows the current session:
// the table of cell texts, its in-cell editor and the window's modified flag.
// The main window implements it; tests can give a small fake.
class SessionView {
 public:
  virtual ~SessionView() = default;

  // Closes the table's in-cell editor without committing.
  virtual void CancelEditing() = 0;
  // Refills the table from the session.
  virtual void FillTable(const osnSession& session) = 0;
  // Brings header controls, columns and charts in line with a newly loaded session.
  virtual void Initialize() = 0;
  // The window's modified flag; every assignment retitles the window.
  virtual void SetContentsChanged(bool modified) = 0;
};

namespace Globals {
// The view that shows sessions; the accessor creates the main window on first use.
void SetViewAccessor(std::function<SessionView&()> accessor);
SessionView& View();
bool HasView();
}  // namespace Globals
