#pragma once

#include <string>
#include <vector>

// Window1's designed look as data: every front end builds the window from this table,
// so the Qt and the Win32 window agree control for control.
namespace Flashwell {

struct Rgb {
  int Red = 0, Green = 0, Blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class ControlKind { PagePanel, Label, ProgressBar, PushButton, Timer };

// Edges locked to the window's edges (no visible effect: the window has a fixed size).
enum Lock : unsigned { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8 };

struct ControlDesign {
  std::string Name;
  ControlKind Kind = ControlKind::Label;
  std::string Parent;   // containing control's name; empty for the window
  int Page = -1;        // page of PagePanel1 on which it shows; -1 for every page
  int Left = 0, Top = 0, Width = 0, Height = 0;  // window coordinates, points
  unsigned Locks = 0;
  int TabIndex = 0;
  std::string Text;     // label text or button caption (line ends as the platform's)
  int TextSize = 0;     // 0: the system's default size
  bool Multiline = false;
  Rgb TextColor;        // black unless designed otherwise
  bool Visible = true;
  bool Default = false;       // push button: activated by Return
  int PanelCount = 0;         // page panel: number of pages
  int PeriodMs = 0;           // timer: repeating period
};

struct WindowDesign {
  int Width = 374, Height = 218;
  int MinWidth = 64, MinHeight = 64, MaxWidth = 32000, MaxHeight = 32000;
  std::string Title = "Ondravel Firmware Updater";
  bool CloseButton = true, Resizeable = false;
  bool MaximizeButton = false, MinimizeButton = false, FullScreenButton = false;
  bool CentredOnMainScreen = true;
  bool Visible = true;
  std::vector<ControlDesign> Controls;  // in creation order
};

// The designed window with its 19 controls; texts use eol as line end.
WindowDesign Window1Layout(const std::string& eol);

// The control of the layout called name, or nullptr.
const ControlDesign* FindControl(const WindowDesign& design, const std::string& name);

}  // namespace Flashwell
