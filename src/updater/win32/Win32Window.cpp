/*
 * Builds the wizard's window from the core layout table with plain Win32 controls, turns its
 * messages into wizard steps and the wizard's WizardView calls into control changes. The
 * constructor creates the window first so its DPI is known, fills null services from OwnedParts,
 * makes the wizard, then creates controls and sizes them in pixels with ApplyGeometry. Proc finds
 * the object through GWLP_USERDATA, which is set at WM_NCCREATE and cleared at WM_NCDESTROY or in
 * the destructor. Button clicks call Next, timer ticks call TimerTick, and the single-instance
 * front message calls ToFront. Fonts are cached per text size and rebuilt whenever the DPI
 * changes.
 */
#include "updater/win32/Win32Window.h"

#include <commctrl.h>

#include "updater/core/Texts.h"
#include "updater/win32/Utf.h"
#include "updater/win32/Win32Copier.h"
#include "updater/win32/Win32Ejector.h"
#include "updater/win32/Win32Services.h"
#include "updater/win32/Win32SingleInstance.h"
#include "updater/win32/Win32Volumes.h"

#ifndef FLASHWELL_VERSION
// Appended to the title after " v" when the build defines no version.
#define FLASHWELL_VERSION "1.5.0"
#endif

namespace Flashwell::Win32 {

// The real parts, for those the caller did not give.
struct OwnedParts {
  // Each member serves only where the caller's WizardServices left the matching pointer null,
  // though all are built with the window.
  Win32Volumes Volumes;
  Win32Copier Copy;
  Win32Ejector Eject;
  Win32Dialogs Ask;
  Win32Keyboard Keys;
  Win32Resources Resource;
};

namespace {

// No thick frame or maximize box, so the size stays the designed one; ApplyGeometry adjusts the
// frame with this same style.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr wchar_t kLineEnd[] = L"\r\n";

template <typename Fn>
Fn User32(const char* name) {
  // Null when user32 lacks the export, and each caller then falls back to an older call.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The text a control shows: a single-line label draws a line end as boxes, so its
// trailing ones are left out.
std::wstring ShownText(const ControlDesign& design, const std::string& text) {
  std::wstring shown = Wide(text);
  // Only single-line labels lose trailing line ends: "Done\r\n" shows "Done"; multiline labels and
  // buttons keep them.
  if (design.Kind == ControlKind::Label && !design.Multiline)
    while (!shown.empty() && (shown.back() == L'\r' || shown.back() == L'\n')) shown.pop_back();
  return shown;
}

UINT DpiOf(HWND window) {
  if (auto forWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow")) {
    // A result of zero falls through to the screen's DPI, and zero there gives 96.
    if (UINT dpi = forWindow(window)) return dpi;
  }
  HDC dc = GetDC(window);
  UINT dpi = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSY));
  ReleaseDC(window, dc);
  return dpi ? dpi : 96;
}

}  // namespace

Win32Window::Win32Window(WizardServices parts)
    : design_(Window1Layout(Utf8(kLineEnd))), owned_(std::make_unique<OwnedParts>()) {
  // Only the null pointers are filled; the view and line end below are always overwritten.
  if (!parts.Volumes) parts.Volumes = &owned_->Volumes;
  if (!parts.Copy) parts.Copy = &owned_->Copy;
  if (!parts.Eject) parts.Eject = &owned_->Eject;
  if (!parts.Ask) parts.Ask = &owned_->Ask;
  if (!parts.Keys) parts.Keys = &owned_->Keys;
  if (!parts.Resource) parts.Resource = &owned_->Resource;
  parts.View = this;
  parts.LineEnd = Utf8(kLineEnd);

  // ICC_PROGRESS_CLASS registers PROGRESS_CLASSW, which CreateControls uses for progress bars.
  INITCOMMONCONTROLSEX common = {sizeof common, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&common);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  // The executable's icon resource 1.
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  // A system brush handed back for static controls in WM_CTLCOLORSTATIC; it is never deleted here.
  background_ = GetSysColorBrush(COLOR_BTNFACE);

  // Layout: the designed window, first without its size (which needs the window's DPI).
  window_ = CreateWindowExW(0, kClassName, Wide(design_.Title).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 100,
                            100, nullptr, nullptr, instance, this);
  // Proc already stored window_ during WM_NCCREATE through the this pointer passed above; the 100
  // by 100 size is replaced once this DPI lets ApplyGeometry compute the real one.
  dpi_ = DpiOf(window_);

  // Only a Win32Dialogs gets the window as the owner of its boxes and dialog.
  if (auto* dialogs = dynamic_cast<Win32Dialogs*>(parts.Ask)) dialogs->SetOwner(window_);
  wizard_ = std::make_unique<Wizard>(std::move(parts));
  CreateControls();
  ApplyGeometry();

  // Centred on the main screen.
  RECT frame;
  GetWindowRect(window_, &frame);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // A 600 pixel frame in a 0 to 1920 work area gets left 660.
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (design_.Visible) ShowWindow(window_, SW_SHOW);

  // Open: the designed title followed by the version.
  SetWindowTextW(window_, Wide(design_.Title + " v" FLASHWELL_VERSION).c_str());
}

Win32Window::~Win32Window() {
  wizard_.reset();  // no late result reaches a window that is going
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // not destroyed: it no longer reaches this object
  // The fonts go only after the window and its controls are destroyed.
  for (auto& [size, font] : fonts_) DeleteObject(font);
  owned_.reset();  // waits for a copy that is still running
}

HWND Win32Window::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

// Points scaled by dpi/96 with rounding: 100 at 144 DPI gives 150.
int Win32Window::Px(int points) const { return MulDiv(points, static_cast<int>(dpi_), 96); }

HFONT Win32Window::FontFor(int textSize) {
  if (auto it = fonts_.find(textSize); it != fonts_.end()) return it->second;
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  auto forDpi = User32<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT)>("SystemParametersInfoForDpi");
  // The system-wide metrics serve when the per-DPI call is missing or fails.
  if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_))
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  // A size of 0 or less keeps the system message font's height; otherwise points become a negative
  // character height, 9 at 96 DPI giving -12.
  if (textSize > 0) font.lfHeight = -MulDiv(textSize, static_cast<int>(dpi_), 72);
  return fonts_[textSize] = CreateFontIndirectW(&font);
}

void Win32Window::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Controls are built in design order; PagePanel and Timer make no control and skip the
  // bookkeeping below.
  for (const ControlDesign& c : design_.Controls) {
    HWND control = nullptr;
    switch (c.Kind) {
      case ControlKind::PagePanel:
        page_ = 0;  // the panel is the window's upper part; its pages are the controls' Page
        break;
      case ControlKind::Label: {
        // SS_NOPREFIX shows an ampersand as written instead of underlining the next letter.
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | SS_CENTER | SS_NOPREFIX;
        if (!c.Multiline) style |= SS_ENDELLIPSIS;
        control = CreateWindowExW(0, L"STATIC", ShownText(c, c.Text).c_str(), style, 0, 0, 0, 0, window_, nullptr,
                                  instance, nullptr);
        break;
      }
      case ControlKind::ProgressBar:
        // Left hidden even when visible in the design; only SetProgressVisible shows it.
        control = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_MARQUEE, 0, 0, 0, 0, window_, nullptr,
                                  instance, nullptr);
        break;
      case ControlKind::PushButton: {
        DWORD style = WS_CHILD | WS_TABSTOP | (c.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        control = CreateWindowExW(0, L"BUTTON", Wide(c.Text).c_str(), style, 0, 0, 0, 0, window_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
        break;
      }
      case ControlKind::Timer:
        // Attached after its designed values: a tick reaches the wizard only from the loop.
        SetTimer(window_, kTimerId, static_cast<UINT>(c.PeriodMs), nullptr);
        break;
    }
    if (!control) continue;
    // designs_ points into design_.Controls, which stays unchanged for the window's life.
    controls_[c.Name] = control;
    designs_[control] = &c;
    SetWindowTextW(control, ShownText(c, c.Text).c_str());
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.TextSize)), FALSE);
    // A control with Page below 0 appears on every page; the others only on the current page.
    ShowWindow(control, c.Visible && (c.Page < 0 || c.Page == page_) ? SW_SHOWNA : SW_HIDE);
  }
}

void Win32Window::ApplyGeometry() {
  // The designed client area in pixels; the adjust call below widens it to the outer frame.
  RECT frame = {0, 0, Px(design_.Width), Px(design_.Height)};
  auto adjust = User32<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (!adjust || !adjust(&frame, kStyle, FALSE, 0, dpi_)) AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
  // The fonts for the new DPI; the old ones are deleted once no control uses them.
  std::map<int, HFONT> old;
  // With the cache emptied, FontFor builds each font anew at dpi_, and the old fonts are deleted
  // only after every control holds its new one.
  old.swap(fonts_);
  for (const ControlDesign& c : design_.Controls) {
    HWND control = Control(c.Name);
    if (!control) continue;
    // A progress bar lies in front of its label's text.
    HWND after = c.Kind == ControlKind::ProgressBar ? HWND_TOP : HWND_BOTTOM;
    SetWindowPos(control, after, Px(c.Left), Px(c.Top), Px(c.Width), Px(c.Height), SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.TextSize)), TRUE);
  }
  for (auto& [size, font] : old) DeleteObject(font);
}

int Win32Window::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Deliver(msg);
  return static_cast<int>(msg.wParam);
}

void Win32Window::Deliver(MSG& msg) {
  // A message IsDialogMessageW consumed, such as Tab or Return, is not dispatched again.
  if (window_ && IsDialogMessageW(window_, &msg)) return;  // Return presses the default button
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

LRESULT CALLBACK Win32Window::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object pointer arrives in the create parameters and is stored here for every later
  // message.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, after detaching, or for another handle go to the default
  // procedure.
  if (!self || self->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The last message: the object no longer hears of this window.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    // The controls are gone with the window, so their handles must no longer find designs.
    self->designs_.clear();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // A registered message has no constant value, so it is checked before the switch.
  if (message == Win32SingleInstance::FrontMessage()) {
    ToFront();
    return 0;
  }
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED && wizard_) wizard_->Next();
      return 0;
    case WM_TIMER:
      if (wParam == kTimerId && wizard_) wizard_->TimerTick();
      return 0;
    case DM_GETDEFID:
      // Names the default button to IsDialogMessageW, so Return sends BN_CLICKED for kButtonId.
      return MAKELRESULT(kButtonId, DC_HASDEFID);
    case WM_CTLCOLORSTATIC: {
      // The colour of one of this window's own controls; the data of any other window is not ours to read.
      HDC dc = reinterpret_cast<HDC>(wParam);
      auto it = designs_.find(reinterpret_cast<HWND>(lParam));
      if (it != designs_.end()) {
        const Rgb& color = it->second->TextColor;
        SetTextColor(dc, RGB(color.Red, color.Green, color.Blue));
      }
      // Every static control, own or not, is drawn on the button-face colour.
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(background_);
    }
    case WM_SETCURSOR:
      // Otherwise the default handling would put back the class's arrow on every mouse move.
      if (wait_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      // The new DPI is in the high word; the size comes from the design, and only the suggested
      // position is taken.
      dpi_ = HIWORD(wParam);
      ApplyGeometry();
      auto* suggested = reinterpret_cast<RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return 0;
    }
    case WM_CLOSE:
      // A copy or an eject that runs keeps the window (the wizard says why).
      if (!wizard_ || !wizard_->CancelClose()) DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kTimerId);
      // Run ends with this code, which Quit may have set just before.
      PostQuitMessage(exitCode_);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Window::ToFront() {
  // A minimized window is restored before being brought forward.
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  // The message box or the open dialog the window shows, when it shows one: it is what waits
  // for the user.
  SetForegroundWindow(GetLastActivePopup(window_));
}

void Win32Window::ShowPage(int page) {
  page_ = page;
  for (const ControlDesign& c : design_.Controls) {
    HWND control = Control(c.Name);
    // Controls on every page (Page below 0) keep whatever visibility they have.
    if (!control || c.Page < 0) continue;
    // A progress bar shows only while switched on, even on its own page.
    bool shown = c.Page == page && (c.Kind != ControlKind::ProgressBar || barsOn_[c.Name]);
    ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
  }
}

void Win32Window::SetText(const std::string& control, const std::string& text) {
  HWND c = Control(control);
  const ControlDesign* design = FindControl(design_, control);
  if (c && design) SetWindowTextW(c, ShownText(*design, text).c_str());
}

void Win32Window::SetProgressVisible(const std::string& bar, bool visible) {
  HWND c = Control(bar);
  const ControlDesign* design = FindControl(design_, bar);
  if (!c || !design) return;
  // Remembered so that ShowPage shows or hides the bar correctly on later page changes.
  barsOn_[bar] = visible;
  // Starts or stops the marquee animation, moving every 30 ms.
  SendMessageW(c, PBM_SETMARQUEE, visible, 30);
  if (visible) SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(c, visible && design->Page == page_ ? SW_SHOWNA : SW_HIDE);
}

void Win32Window::SetWaitCursor(bool wait) {
  wait_ = wait;
  // Set at once as well; WM_SETCURSOR keeps it while wait_ lasts.
  SetCursor(LoadCursorW(nullptr, wait ? IDC_WAIT : IDC_ARROW));
}

void Win32Window::SetButtonEnabled(bool enabled) {
  // The design's name for the wizard's single button.
  HWND button = Control("PushButton1");
  if (!button) return;
  EnableWindow(button, enabled);
  // Disabling the focused button left the keyboard focus nowhere: give it back, so that
  // Return presses "Next>" again.
  HWND focus = GetFocus();
  if (enabled && (!focus || focus == window_) && GetActiveWindow() == window_) SetFocus(button);
}

void Win32Window::SetButtonCaption(const std::string& caption) { SetText("PushButton1", caption); }

void Win32Window::StopTimer() {
  // Without a window there is no timer left to stop.
  if (window_) KillTimer(window_, kTimerId);
}

void Win32Window::Quit(int exitCode) {
  // Set before destroying so that WM_DESTROY posts this code.
  exitCode_ = exitCode;
  if (window_) DestroyWindow(window_);
}

}  // namespace Flashwell::Win32
