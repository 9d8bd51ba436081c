/*
 * Builds the wizard window's control table: one page panel, the labels and headings placed on its
 * pages, two hidden progress bars, the Next button and a one-second timer. Small builders fill the
 * fields each control kind shares, and label texts are taken from PageText at build time, so line
 * ends follow the eol passed in. FindControl then looks controls up by name in the finished table.
 */
#include "updater/core/Layout.h"

#include "updater/core/Texts.h"

namespace Flashwell {
namespace {
constexpr unsigned kAll = LockLeft | LockTop | LockRight | LockBottom;
constexpr unsigned kLT = LockLeft | LockTop;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGreen{0, 159, 0};
constexpr Rgb kDarkGreen{0, 150, 0};
constexpr Rgb kNearBlack{17, 0, 1};

// Every label is a child of PagePanel1 and takes its text from PageText under its own name, so a
// name PageText does not list starts empty.
ControlDesign Text(const char* name, int page, int left, int top, int width, int height, unsigned locks, int tab,
                   bool multiline, const std::string& eol) {
  ControlDesign c;
  c.Name = name;
  c.Kind = ControlKind::Label;
  c.Parent = "PagePanel1";
  c.Page = page;
  c.Left = left, c.Top = top, c.Width = width, c.Height = height;
  c.Locks = locks;
  c.TabIndex = tab;
  c.Text = PageText(name, eol);
  c.Multiline = multiline;
  return c;
}

ControlDesign Heading(const char* name, int page, Rgb color, const std::string& eol) {
  // All headings share one place at the top of their page, tab index 1, a single line and 24-point
  // text; only the colour differs.
  ControlDesign c = Text(name, page, 20, 10, 334, 40, kLT, 1, false, eol);
  c.TextSize = 24;
  c.TextColor = color;
  return c;
}

// A progress bar is placed inside the named label, not the panel, and starts hidden until a step
// shows it through SetProgressVisible.
ControlDesign Bar(const char* name, const char* label, int page, unsigned locks) {
  ControlDesign c;
  c.Name = name;
  c.Kind = ControlKind::ProgressBar;
  c.Parent = label;
  c.Page = page;
  c.Left = 95, c.Top = 139, c.Width = 184, c.Height = 20;
  c.Locks = locks;
  c.Visible = false;
  return c;
}
}  // namespace

WindowDesign Window1Layout(const std::string& eol) {
  WindowDesign w;
  ControlDesign panel;
  panel.Name = "PagePanel1";
  panel.Kind = ControlKind::PagePanel;
  panel.Width = 374, panel.Height = 183;
  panel.Locks = kAll;
  // Six pages, matching ShowPage's range 0..5 and the Page values given to the controls below.
  panel.PanelCount = 6;
  w.Controls.push_back(panel);

  w.Controls.push_back(Text("Label0", 0, 20, 60, 334, 120, kAll, 0, true, eol));
  w.Controls.push_back(Text("Label1", 1, 20, 60, 334, 120, kAll, 0, true, eol));
  w.Controls.push_back(Text("Label2c", 2, 20, 118, 334, 65, kAll, 0, true, eol));
  w.Controls.push_back(Heading("Header0", 0, kBlack, eol));
  w.Controls.push_back(Heading("Header1", 1, kGreen, eol));
  w.Controls.push_back(Heading("Header2", 2, kBlack, eol));
  w.Controls.push_back(Text("Label2a", 2, 20, 60, 334, 21, kAll, 2, true, eol));
  w.Controls.push_back(Text("Label2b", 2, 20, 85, 334, 21, kAll, 3, true, eol));
  w.Controls.push_back(Text("Label5", 5, 20, 60, 334, 120, kAll, 0, true, eol));
  w.Controls.push_back(Heading("Header5", 5, kNearBlack, eol));
  w.Controls.push_back(Text("Label3", 3, 20, 61, 334, 120, kAll, 0, false, eol));
  w.Controls.push_back(Bar("ProgressBar1", "Label3", 3, LockLeft | LockBottom));
  w.Controls.push_back(Heading("Header3", 3, kNearBlack, eol));
  w.Controls.push_back(Text("Label4", 4, 20, 63, 334, 120, kAll, 0, true, eol));
  w.Controls.push_back(Bar("ProgressBar2", "Label4", 4, kLT));
  w.Controls.push_back(Heading("Header4", 4, kDarkGreen, eol));

  // The button and the timer keep Page -1 and an empty Parent, so they belong to the window itself
  // and show on every page.
  ControlDesign button;
  button.Name = "PushButton1";
  button.Kind = ControlKind::PushButton;
  button.Left = 150, button.Top = 189, button.Width = 80, button.Height = 20;
  button.Locks = kLT;
  button.TabIndex = 1;
  button.Text = kNextCaption;
  button.Default = true;
  w.Controls.push_back(button);

  ControlDesign timer;
  timer.Name = "Timer1";
  timer.Kind = ControlKind::Timer;
  timer.Visible = false;
  timer.PeriodMs = 1000;
  w.Controls.push_back(timer);
  return w;
}

const ControlDesign* FindControl(const WindowDesign& design, const std::string& name) {
  // Returns the first control of that name; the pointer is valid only while design lives and its
  // Controls vector is left unchanged.
  for (const ControlDesign& c : design.Controls)
    if (c.Name == name) return &c;
  return nullptr;
}

}  // namespace Flashwell
