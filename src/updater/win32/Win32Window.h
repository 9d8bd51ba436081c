#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "updater/core/Layout.h"
#include "updater/core/Services.h"
#include "updater/core/Wizard.h"

namespace Flashwell::Win32 {

// Window1 as a native window: built from the core's layout table (the same controls, pages,
// texts, colours and geometry as the Qt window), with the wizard's steps behind its button
// and timer. Coordinates of the table are points, scaled with the window's DPI.
class Win32Window : public WizardView {
 public:
  // The parts the wizard works with: any left null is made here from the real ones; the
  // view and the line end are always the window's own.
  explicit Win32Window(WizardServices parts = {});
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND Handle() const { return window_; }
  HWND Control(const std::string& name) const;
  Wizard& Steps() { return *wizard_; }
  // The exit code asked for by the last page (0 when the window was just closed).
  int ExitCode() const { return exitCode_; }
  // Runs the message loop until the window is gone; gives the exit code.
  int Run();
  // Hands one message of the loop on (Return and Tab go to the window's controls first).
  void Deliver(MSG& msg);
  // Brings the window to the front, restored, for a later start of Flashwell.
  void ToFront();

  // WizardView
  void ShowPage(int page) override;
  void SetText(const std::string& control, const std::string& text) override;
  void SetProgressVisible(const std::string& bar, bool visible) override;
  void SetWaitCursor(bool wait) override;
  void SetButtonEnabled(bool enabled) override;
  void SetButtonCaption(const std::string& caption) override;
  void StopTimer() override;
  void Quit(int exitCode) override;

  static constexpr int kButtonId = 1001;
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr const wchar_t* kClassName = L"Window1.Window1";

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void ApplyGeometry();
  int Px(int points) const;
  HFONT FontFor(int textSize);

  WindowDesign design_;
  std::unique_ptr<struct OwnedParts> owned_;
  std::unique_ptr<Wizard> wizard_;
  HWND window_ = nullptr;
  std::map<std::string, HWND> controls_;
  std::map<HWND, const ControlDesign*> designs_;  // the controls' designs, by handle
  std::map<int, HFONT> fonts_;  // by designed text size
  std::map<std::string, bool> barsOn_;  // progress bars switched on (shown on their page)
  HBRUSH background_ = nullptr;
  UINT dpi_ = 96;
  int page_ = 0;
  bool wait_ = false;
  int exitCode_ = 0;
};

}  // namespace Flashwell::Win32
