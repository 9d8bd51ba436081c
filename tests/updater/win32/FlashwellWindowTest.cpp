// Starts Flashwell.exe and drives its window from outside, as a user would: reads what the
// window shows, clicks "Next>" and answers the message boxes. Drive M: of the test prefix
// (label "ZVR Update") stands in for the device. The program runs as a copy in a folder of
// its own, with the test's firmware image in a "Resources" folder beside it; the folder
// goes when the test ends, however it ends, and nothing is ever put beside the
// Flashwell.exe that was built.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "updater/core/Texts.h"
#include "updater/win32/BesideMe.h"
#include "updater/win32/TestDrive.h"
#include "updater/win32/Utf.h"
#include "updater/win32/WindowText.h"

namespace {

constexpr DWORD kPatienceMs = 30000;

// Polls until what gives something other than null/empty, or the patience runs out.
template <typename T>
T WaitFor(const std::function<T()>& what, DWORD patience = kPatienceMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (T found = what()) return found;
    if (GetTickCount() - start > patience) return T();
    Sleep(50);
  }
}

class FlashwellWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestDrive::NoDevice();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"flashwell-exe-test\\";
    RemoveFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    exe = folder + L"Flashwell.exe";
    ASSERT_TRUE(CopyFileW(BesideMe(L"Flashwell.exe").c_str(), exe.c_str(), TRUE));
  }

  void TearDown() override {
    for (PROCESS_INFORMATION& later : laterStarts) {
      if (WaitForSingleObject(later.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(later.hProcess, 99);
        WaitForSingleObject(later.hProcess, 10000);
      }
      CloseHandle(later.hProcess);
      CloseHandle(later.hThread);
    }
    if (process.hProcess) {
      ResumeThread(process.hThread);  // when a test held it
      if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        if (window) PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 10000) == WAIT_TIMEOUT) {
          TerminateProcess(process.hProcess, 99);
          WaitForSingleObject(process.hProcess, 10000);
        }
      }
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    TestDrive::Empty(TestDrive::kRoot);
    RemoveFolder();
  }

  void RemoveFolder() {
    TestDrive::Empty(folder);
    RemoveDirectoryW(folder.c_str());
  }

  PROCESS_INFORMATION Launch() {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + exe + L"\"";
    PROCESS_INFORMATION started = {};
    EXPECT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &started));
    return started;
  }

  void Start() {
    process = Launch();
    ASSERT_TRUE(process.hProcess);
    window = WaitFor<HWND>([&] { return OwnWindow(L"Window1.Window1"); });
    ASSERT_NE(window, nullptr) << "Flashwell's window did not appear";
  }

  // Flashwell started again while it runs; ended by TearDown if it is still running.
  PROCESS_INFORMATION& StartAgain() { return laterStarts.emplace_back(Launch()); }

  // A visible top-level window of the given class that belongs to Flashwell's process (or
  // to the one given).
  HWND OwnWindow(const wchar_t* className, const PROCESS_INFORMATION* owner = nullptr) {
    const DWORD wanted = (owner ? *owner : process).dwProcessId;
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, className, nullptr)) != nullptr) {
      DWORD pid = 0;
      GetWindowThreadProcessId(found, &pid);
      if (pid == wanted && IsWindowVisible(found)) return found;
    }
    return nullptr;
  }

  std::vector<HWND> Children() {
    std::vector<HWND> children;
    EnumChildWindows(
        window, [](HWND child, LPARAM list) { return reinterpret_cast<std::vector<HWND>*>(list)->push_back(child), TRUE; },
        reinterpret_cast<LPARAM>(&children));
    return children;
  }

  // The visible control showing text, or null.
  HWND Shown(const std::wstring& text) {
    for (HWND child : Children())
      if (IsWindowVisible(child) && TextOf(child) == text) return child;
    return nullptr;
  }
  HWND WaitShown(const std::wstring& text) { return WaitFor<HWND>([&] { return Shown(text); }); }

  HWND Button() {
    for (HWND child : Children())
      if (ClassOf(child) == L"Button") return child;
    return nullptr;
  }

  void ClickNext() {
    HWND button = Button();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(IsWindowEnabled(button));
    PostMessageW(button, BM_CLICK, 0, 0);
  }

  // The message box Flashwell shows, waited for; its text in *text.
  HWND MessageBoxShown(std::wstring* text) {
    HWND box = WaitFor<HWND>([&] { return OwnWindow(L"#32770"); });
    if (box) *text = TextOf(GetDlgItem(box, 0xFFFF));
    return box;
  }

  void Dismiss(HWND box) {
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor<bool>([&] { return !IsWindow(box); });
  }

  DWORD WaitForExit() { return WaitForExitOf(process); }
  static DWORD WaitForExitOf(const PROCESS_INFORMATION& started) {
    if (WaitForSingleObject(started.hProcess, kPatienceMs) != WAIT_OBJECT_0) return 0xFFFFFFFF;
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    return code;
  }

  std::wstring folder, exe;
  PROCESS_INFORMATION process = {};
  std::vector<PROCESS_INFORMATION> laterStarts;
  HWND window = nullptr;
};

std::wstring W(const std::string& utf8) { return Flashwell::Win32::Wide(utf8); }

}  // namespace

TEST_F(FlashwellWindowTest, OpensOnTheFirstPageWithItsVersionInTheTitle) {
  Start();
  // The window shows, then its Open handler completes the title.
  EXPECT_TRUE(WaitFor<bool>([&] { return TextOf(window) == L"Ondravel Firmware Updater v1.5.0"; }))
      << Flashwell::Win32::Utf8(TextOf(window));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 374);
  EXPECT_EQ(client.bottom, 218);
  EXPECT_NE(Shown(L"Start"), nullptr);
  EXPECT_NE(Shown(W(Flashwell::PageText("Label0", "\r\n"))), nullptr);
  EXPECT_EQ(Shown(L"Ready to Update"), nullptr);
  HWND button = Shown(L"Next>");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & BS_DEFPUSHBUTTON);
  RECT place;
  GetWindowRect(button, &place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 150);
  EXPECT_EQ(place.top, 189);
  int bars = 0;
  for (HWND child : Children()) {
    if (ClassOf(child) != L"msctls_progress32") continue;
    ++bars;
    EXPECT_FALSE(IsWindowVisible(child));
  }
  EXPECT_EQ(bars, 2);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(), 0u);
}

TEST_F(FlashwellWindowTest, NextWithoutADeviceSaysSoAndStaysOnTheFirstPage) {
  Start();
  ClickNext();
  std::wstring text;
  HWND box = MessageBoxShown(&text);
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(text, W(Flashwell::NotFoundMessage("\r\n")));
  Dismiss(box);
  EXPECT_NE(Shown(L"Start"), nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(), 0u);
}

// The timer finds the device, page 1 empties it, page 2 copies the built-in image, and the
// eject, which a folder standing in for a drive refuses, is reported: no "DONE!".
TEST_F(FlashwellWindowTest, UpdatesADeviceAndReportsAFailedEject) {
  std::wstring resources = folder + L"Resources\\";
  CreateDirectoryW(resources.c_str(), nullptr);
  std::string image = "QVFW-HEADER:" + std::string("  1.05-INT      ") + std::string(5000, '\x5a');
  TestDrive::WriteBytes(resources + L"SelvraFW1.05-INT.bin", image);
  TestDrive::OldFirmwareOnM("old firmware");

  Start();
  ASSERT_NE(WaitShown(L"Selvra Found!"), nullptr) << "the device poll did not find drive M:";
  ClickNext();
  ASSERT_NE(WaitShown(L"Ready to Update"), nullptr);
  EXPECT_NE(Shown(L"Update to FW Version: 1.05-INT"), nullptr);
  EXPECT_FALSE(TestDrive::Exists(L"M:\\firmware.bin"));

  ClickNext();
  ASSERT_NE(WaitShown(L"Firmware Updated!"), nullptr);
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\SelvraFW1.05-INT.bin"), image);

  ClickNext();
  std::wstring text;
  HWND box = MessageBoxShown(&text);
  ASSERT_NE(box, nullptr) << "no eject-failure message";
  EXPECT_EQ(text.rfind(L"Unable to Eject Selvra!\r\n\r\nError: ", 0), 0u) << Flashwell::Win32::Utf8(text);
  Dismiss(box);
  EXPECT_NE(WaitShown(L"Firmware Updated!"), nullptr);  // still page 4
  EXPECT_EQ(TextOf(Button()), L"Next>");
  EXPECT_TRUE(WaitFor<bool>([&] { return IsWindowEnabled(Button()) != FALSE; }));
}

namespace {

// A window of the test's own, in front: what the user worked in before starting Flashwell again.
struct OtherWindow {
  OtherWindow() : handle(CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                         200, 100, nullptr, nullptr, nullptr, nullptr)) {}
  ~OtherWindow() { DestroyWindow(handle); }
  bool ToFront() {
    SetForegroundWindow(handle);
    return GetForegroundWindow() == handle;
  }
  HWND handle;
};

}  // namespace

// One wizard at a time: a later start brings the running one to the front (restored when it
// was minimised, its message box in front when it shows one) and ends without a window.
TEST_F(FlashwellWindowTest, ALaterStartBringsTheRunningWizardToTheFrontAndEnds) {
  Start();
  OtherWindow other;
  ASSERT_TRUE(other.ToFront());
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor<bool>([&] { return IsIconic(window) != FALSE; }));
  PROCESS_INFORMATION& later = StartAgain();
  EXPECT_EQ(WaitForExitOf(later), 0u);
  EXPECT_EQ(OwnWindow(L"Window1.Window1", &later), nullptr);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), window);

  ClickNext();  // no device: the running wizard shows its message
  std::wstring text;
  HWND box = MessageBoxShown(&text);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(other.ToFront());
  EXPECT_EQ(WaitForExitOf(StartAgain()), 0u);
  EXPECT_EQ(GetForegroundWindow(), box);
  Dismiss(box);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(), 0u);
}

// The running wizard's window thread is held up (as a device that stops answering holds it): a
// later start waits five seconds for it, then says so and ends. When the running one ends
// meanwhile, the later start is the wizard.
TEST_F(FlashwellWindowTest, ALaterStartSaysSoWhenTheRunningWizardDoesNotAnswer) {
  Start();
  ASSERT_NE(SuspendThread(process.hThread), static_cast<DWORD>(-1));
  PROCESS_INFORMATION& later = StartAgain();
  const DWORD asked = GetTickCount();
  HWND box = WaitFor<HWND>([&] { return OwnWindow(L"#32770", &later); });
  ASSERT_NE(box, nullptr) << "no message";
  EXPECT_GE(GetTickCount() - asked, 4500u);
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), W(Flashwell::NotAnsweringMessage("\r\n")));
  EXPECT_EQ(OwnWindow(L"Window1.Window1", &later), nullptr);
  Dismiss(box);
  EXPECT_EQ(WaitForExitOf(later), 1u);

  PROCESS_INFORMATION& last = StartAgain();
  Sleep(1000);
  TerminateProcess(process.hProcess, 9);
  HWND now = WaitFor<HWND>([&] { return OwnWindow(L"Window1.Window1", &last); });
  EXPECT_NE(now, nullptr);
  EXPECT_EQ(OwnWindow(L"#32770", &last), nullptr);
  // The wizard now, closed by TearDown.
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  process = last;
  window = now;
  laterStarts.pop_back();
}
