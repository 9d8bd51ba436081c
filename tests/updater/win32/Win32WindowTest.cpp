// The Win32 window in this process, with the real drives, the real copier and a fake
// ejector and dialogs: every page of the wizard, as the user sees it.
#include "updater/win32/Win32Window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "updater/core/FakeServices.h"
#include "updater/core/FirmwareImages.h"
#include "updater/core/ReadHeader.h"
#include "updater/core/Texts.h"
#include "updater/win32/TestDrive.h"
#include "updater/win32/Utf.h"
#include "updater/win32/WindowText.h"
#include "updater/win32/Win32Copier.h"
#include "updater/win32/Win32Volumes.h"

using namespace Flashwell;
using namespace Flashwell::Win32;

namespace {

// The path by which wine's drive Z: (the whole Unix file system) reaches path; empty where
// there is no such drive (not under wine).
std::wstring ThroughDriveZ(const std::wstring& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = unixName ? unixName(path.c_str()) : nullptr;
  if (!name || GetDriveTypeW(L"Z:\\") == DRIVE_NO_ROOT_DIR) return {};
  std::wstring z = L"Z:" + Wide(name);
  HeapFree(GetProcessHeap(), 0, name);
  std::replace(z.begin(), z.end(), L'/', L'\\');
  return z;
}

// The real drives, but a drive the fake ejector has ejected is no longer mounted; and, when
// blind, no file is found to lie on a drive, as with a way to the device that the check of the
// image's drive does not see through.
class Drives : public Win32Volumes {
 public:
  std::string VolumeIdentity(const std::string& volume) override {
    return ejected ? std::string() : Win32Volumes::VolumeIdentity(volume);
  }
  std::string IdentityOfFile(const std::string& path) override {
    return blind ? "a file system of the computer" : Win32Volumes::IdentityOfFile(path);
  }
  bool ejected = false, blind = false;
};

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestDrive::NoDevice();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"flashwell-window\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    TestDrive::Empty(folder);
    TestDrive::WriteBytes(folder + L"SelvraFW1.05-INT.bin", image);
    resources = std::make_unique<FakeResources>(Utf8(folder));
    Open(&copier);
  }
  // The window, anew, copying with copy.
  void Open(Copier* copy) {
    window.reset();
    Settle();
    WizardServices parts;
    parts.Volumes = &drives;
    parts.Copy = copy;
    parts.Eject = &ejector;
    parts.Ask = &ask;
    parts.Keys = &keys;
    parts.Resource = resources.get();
    window = std::make_unique<Win32Window>(parts);
    Settle();
  }
  void TearDown() override {
    Settle();
    window.reset();
    Settle();
    TestDrive::Empty(TestDrive::kRoot);
  }

  // Handles what waits in the thread's queue (the window being shown and painted, the last
  // messages of one destroyed), so that a test neither reads nor destroys a window the
  // window system is still busy with, and no message of one test reaches the next.
  void Settle() {
    for (int round = 0; round < 5; ++round) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(10);
    }
  }

  // Handles the thread's messages for a while, or until done() holds.
  void Pump(DWORD ms, const std::function<bool()>& done = [] { return false; }) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms && !done()) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) quitCode = static_cast<int>(msg.wParam);
        else window->Deliver(msg);
      }
      Sleep(10);
    }
  }
  void UpdateADeviceWindowsHasStamped(const std::wstring& left);
  bool Shows(const char* control) { return IsWindowVisible(window->Control(control)) != FALSE; }
  void Click() { SendMessageW(window->Control("PushButton1"), BM_CLICK, 0, 0); }

  const std::string image = "QVFW-HEADER:  1.05-INT      " + std::string(70000, '\x33');
  std::wstring folder;
  Drives drives;
  Win32Copier copier;
  FakeStep ejector;
  FakeAsk ask;
  FakeKeys keys;
  std::unique_ptr<FakeResources> resources;
  std::unique_ptr<Win32Window> window;
  int quitCode = -1;
};

}  // namespace

TEST_F(Win32WindowTest, FirstPageAsDesigned) {
  HWND main = window->Handle();
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(TextOf(main), L"Ondravel Firmware Updater v1.5.0");
  for (const char* shown : {"Header0", "Label0", "PushButton1"}) EXPECT_TRUE(Shows(shown)) << shown;
  for (const char* hidden : {"Header1", "Label1", "Header2", "Label2a", "Label2b", "Label2c", "Header3", "Label3",
                             "ProgressBar1", "Header4", "Label4", "ProgressBar2", "Header5", "Label5"})
    EXPECT_FALSE(Shows(hidden)) << hidden;
  EXPECT_EQ(TextOf(window->Control("Label3")), L"Please wait...");  // a single line: no line end drawn as boxes
  EXPECT_EQ(TextOf(window->Control("Header1")), L"Oriven Found!");
  RECT bar;
  GetWindowRect(window->Control("ProgressBar1"), &bar);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.left, 95);
  EXPECT_EQ(bar.top, 139);
  EXPECT_EQ(bar.right - bar.left, 184);
  EXPECT_TRUE(GetWindowLongW(window->Control("ProgressBar1"), GWL_STYLE) & PBS_MARQUEE);
}

// A static control asks its parent for its colours. The window gives its own labels their
// designed colour and reads nothing of a control it did not make (such a control's window data
// belongs to whoever made it: here a small number, which read as a design crashed the window).
TEST_F(Win32WindowTest, ColoursOnlyItsOwnLabels) {
  HWND main = window->Handle();
  const WindowDesign design = Window1Layout("\r\n");
  const Rgb& green = FindControl(design, "Header0")->TextColor;
  HDC dc = GetDC(main);
  const COLORREF unset = RGB(1, 2, 3);
  SetTextColor(dc, unset);
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(main, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window->Control("Header0"))));
  EXPECT_EQ(GetTextColor(dc), RGB(green.Red, green.Green, green.Blue));
  EXPECT_EQ(brush, GetSysColorBrush(COLOR_BTNFACE));

  HWND foreign = CreateWindowExW(0, L"STATIC", L"not the window's", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, main, nullptr,
                                 nullptr, nullptr);
  ASSERT_TRUE(foreign);
  SetWindowLongPtrW(foreign, GWLP_USERDATA, 0xb2);
  SetTextColor(dc, unset);
  brush = reinterpret_cast<HBRUSH>(
      SendMessageW(main, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(foreign)));
  EXPECT_EQ(GetTextColor(dc), unset);
  EXPECT_EQ(brush, GetSysColorBrush(COLOR_BTNFACE));
  RedrawWindow(foreign, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);  // it paints itself
  DestroyWindow(foreign);
  ReleaseDC(main, dc);
}

TEST_F(Win32WindowTest, ReturnPressesNextAndClosingEndsTheLoop) {
  SetFocus(window->Control("PushButton1"));
  PostMessageW(window->Control("PushButton1"), WM_KEYDOWN, VK_RETURN, 0);
  Pump(2000, [&] { return !ask.messages.empty(); });
  ASSERT_EQ(ask.messages.size(), 1u);
  EXPECT_EQ(ask.messages[0], NotFoundMessage("\r\n"));
  EXPECT_TRUE(Shows("Header0"));

  PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
  Pump(2000, [&] { return quitCode >= 0; });
  EXPECT_EQ(quitCode, 0);
  EXPECT_FALSE(IsWindow(window->Handle()));
}

// The device stops answering during the copy (a copier that does not end) and the user
// closes the window: it stays, on "Updating...", and says why; the same during the eject.
// Once nothing runs, closing ends the loop at once, without a question.
TEST_F(Win32WindowTest, ClosingWhileACopyOrAnEjectRunsKeepsTheWindowAndSaysWhy) {
  FakeStep stuck;
  Open(&stuck);
  TestDrive::OldFirmwareOnM("old");
  Pump(5000, [&] { return Shows("Header1"); });
  Click();
  Click();
  ASSERT_TRUE(stuck.Running());
  PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
  Pump(500, [&] { return !ask.messages.empty(); });
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  EXPECT_TRUE(Shows("Header3"));
  EXPECT_EQ(ask.messages, std::vector<std::string>{StillCopyingMessage("Selvra", "\r\n")});
  EXPECT_EQ(quitCode, -1);

  TestDrive::WriteBytes(L"M:\\SelvraFW1.05-INT.bin", image);  // what the copy wrote, once the device answers again
  stuck.Finish();
  EXPECT_TRUE(Shows("Header4"));
  Click();
  ASSERT_TRUE(ejector.Running());
  ask.messages.clear();
  PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
  Pump(500, [&] { return !ask.messages.empty(); });
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  EXPECT_EQ(ask.messages, std::vector<std::string>{StillEjectingMessage("Selvra", "\r\n")});
  drives.ejected = true;
  ejector.Finish();
  EXPECT_TRUE(Shows("Header5"));

  ask.messages.clear();
  PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
  Pump(2000, [&] { return quitCode >= 0; });
  EXPECT_EQ(quitCode, 0);
  EXPECT_FALSE(IsWindow(window->Handle()));
  EXPECT_TRUE(ask.messages.empty());
}

TEST_F(Win32WindowTest, EveryPageFromTheTimersFindToTheLastClick) {
  TestDrive::OldFirmwareOnM("old");
  Pump(5000, [&] { return Shows("Header1"); });  // the 1000 ms poll finds drive M:
  ASSERT_TRUE(Shows("Header1"));
  EXPECT_EQ(TextOf(window->Control("Header1")), L"Selvra Found!");
  EXPECT_EQ(TextOf(window->Control("Header5")), L"Selvra Ejected");

  Click();
  EXPECT_TRUE(Shows("Header2"));
  EXPECT_EQ(TextOf(window->Control("Label2b")), L"Update to FW Version: 1.05-INT");
  EXPECT_FALSE(TestDrive::Exists(L"M:\\firmware.bin"));

  Click();
  EXPECT_TRUE(Shows("Header3"));
  EXPECT_TRUE(Shows("ProgressBar1"));
  EXPECT_FALSE(IsWindowEnabled(window->Control("PushButton1")));
  Pump(10000, [&] { return Shows("Header4"); });
  ASSERT_TRUE(Shows("Header4"));
  EXPECT_FALSE(Shows("ProgressBar1"));
  EXPECT_FALSE(Shows("ProgressBar2"));
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\SelvraFW1.05-INT.bin"), image);
  EXPECT_TRUE(IsWindowEnabled(window->Control("PushButton1")));
  EXPECT_EQ(GetFocus(), window->Control("PushButton1"));  // Return presses it again

  Click();
  ASSERT_TRUE(ejector.Running());
  EXPECT_TRUE(Shows("ProgressBar2"));
  Click();  // the button is disabled during the eject: nothing starts twice
  EXPECT_EQ(ejector.starts.size(), 1u);
  drives.ejected = true;
  ejector.Finish();
  EXPECT_TRUE(Shows("Header5"));
  EXPECT_EQ(TextOf(window->Control("PushButton1")), L"DONE!");
  EXPECT_TRUE(ask.messages.empty());

  Click();
  Pump(2000, [&] { return quitCode >= 0; });
  EXPECT_EQ(quitCode, 0);
  EXPECT_EQ(window->ExitCode(), 0);
}

// Windows stamps every FAT or exFAT volume it mounts with its "System Volume Information"
// folder. A device so stamped is found, whether it holds the old firmware or what an update
// interrupted during the copy left, and updated; the folder stays as it was and is never
// named to the user.
void Win32WindowTest::UpdateADeviceWindowsHasStamped(const std::wstring& left) {
  TestDrive::Empty(TestDrive::kRoot);
  TestDrive::SystemVolumeInformation(TestDrive::kRoot);
  TestDrive::WriteBytes(TestDrive::kRoot + left, "old");
  Pump(5000, [&] { return Shows("Header1"); });
  ASSERT_TRUE(Shows("Header1"));
  EXPECT_EQ(TextOf(window->Control("Header1")), L"Selvra Found!");
  Click();
  EXPECT_TRUE(Shows("Header2"));
  EXPECT_FALSE(TestDrive::Exists(TestDrive::kRoot + left));
  Click();
  Pump(10000, [&] { return Shows("Header4"); });
  ASSERT_TRUE(Shows("Header4"));
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\SelvraFW1.05-INT.bin"), image);
  EXPECT_TRUE(ask.messages.empty());
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\System Volume Information\\IndexerVolumeGuid"),
            "{5c2a1f7e-0d4b-4c3a-9f1e-2b6d8a7c3e10}");
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\System Volume Information\\WPSettings.dat").size(), 8u);
  EXPECT_EQ(GetFileAttributesW(L"M:\\System Volume Information") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

TEST_F(Win32WindowTest, ADeviceWindowsHasStampedIsUpdatedAndItsFolderKept) {
  UpdateADeviceWindowsHasStamped(L"firmware.bin");
}

// The device was pulled out during the copy: it holds the unverified copy beside the folder.
TEST_F(Win32WindowTest, AStampedDeviceWhoseCopyWasInterruptedIsUpdated) {
  UpdateADeviceWindowsHasStamped(Wide(kUnverifiedCopyName));
}

// Files put on the drive while the open dialog is up are still there, byte for byte, after
// the image is picked: the drive no longer holds only the old firmware, so nothing is
// deleted, and the user is told which items are in the way.
TEST_F(Win32WindowTest, FilesPutOnTheDriveWhileTheDialogIsUpSurvive) {
  TestDrive::OldFirmwareOnM("old");
  Pump(5000, [&] { return Shows("Header1"); });
  ASSERT_TRUE(Shows("Header1"));
  keys.shift = true;  // the open dialog, although the model is known
  ask.answers = {Utf8(folder + L"SelvraFW1.05-INT.bin")};
  ask.whileOpen = [] { TestDrive::WriteBytes(L"M:\\photo.jpg", "a user's photo"); };
  Click();
  EXPECT_EQ(ask.opened.size(), 1u);
  EXPECT_EQ(ask.messages, std::vector<std::string>{ForeignItemsMessage({"photo.jpg"}, "\r\n")});
  EXPECT_TRUE(Shows("Header1"));
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\firmware.bin"), "old");
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\photo.jpg"), "a user's photo");
}

// Shift and the device's own firmware on drive O: (directly, or through a link on C:, which
// wine-prefix.sh makes since a Windows program cannot make one under wine): refused before
// anything is deleted, with the message to copy it to the computer first. A copy on the
// computer is then taken.
TEST_F(Win32WindowTest, AnImageOnTheDeviceDriveIsRefused) {
  const std::wstring device = L"O:\\";
  const std::string old = "QVFW-HEADER:  1.04-SD       " + std::string(5000, '\x44');
  TestDrive::Empty(device);
  TestDrive::WriteBytes(device + L"firmware.bin", old);
  ASSERT_EQ(TestDrive::ReadBytes(L"C:\\o-firmware-link.bin"), old) << "the link made by wine-prefix.sh";
  Pump(5000, [&] { return Shows("Header1"); });
  ASSERT_EQ(TextOf(window->Control("Header1")), L"Selvra-SD Found!");
  keys.shift = true;
  for (const char* picked : {"O:\\firmware.bin", "C:\\o-firmware-link.bin"}) {
    SCOPED_TRACE(picked);
    ask.messages.clear();
    ask.answers = {picked};
    Click();
    EXPECT_TRUE(Shows("Header1"));
    EXPECT_EQ(ask.messages,
              std::vector<std::string>{BadImageMessage(OnDeviceProblem(FileNameOf(picked)), "\r\n")});
    EXPECT_EQ(TestDrive::ReadBytes(device + L"firmware.bin"), old);
    EXPECT_EQ(TextOf(window->Control("Label2b")), L"");
  }
  TestDrive::WriteBytes(folder + L"copy.bin", old);
  ask.answers = {Utf8(folder + L"copy.bin")};
  Click();
  EXPECT_TRUE(Shows("Header2"));
  EXPECT_EQ(TextOf(window->Control("Label2b")), L"Update to FW Version: 1.04-SD");
  EXPECT_FALSE(TestDrive::Exists(device + L"firmware.bin"));
}

// The device's own firmware picked through another drive that reaches its folder (wine's Z:):
// the image is never destroyed. It is refused as lying on the device; where that check does not
// see through the way to it, the image is held open without leave to delete it, so the old
// firmware's delete is refused, with the system's reason, and nothing is lost.
TEST_F(Win32WindowTest, TheDevicesFirmwareReachedThroughAnotherDriveIsNeverDestroyed) {
  const std::string old = "QVFW-HEADER:  1.04-INT      " + std::string(5000, '\x44');
  const std::wstring picked = ThroughDriveZ(L"M:\\firmware.bin");
  if (picked.empty()) GTEST_SKIP() << "no other drive reaches M:'s folder here";
  for (const bool blind : {false, true}) {
    SCOPED_TRACE(blind ? "a check blind to the way" : "as it is");
    TestDrive::OldFirmwareOnM(old);
    ASSERT_EQ(TestDrive::ReadBytes(picked), old);
    drives.blind = blind;
    ask.messages.clear();
    Pump(5000, [&] { return Shows("Header1"); });
    ASSERT_TRUE(Shows("Header1"));
    keys.shift = true;
    ask.answers = {Utf8(picked)};
    Click();
    if (Shows("Header2")) {  // taken: copied from what is left
      Click();
      Pump(10000, [&] { return Shows("Header4") || !ask.messages.empty(); });
    }
    EXPECT_TRUE(Shows("Header1"));
    const std::string held = NotDeletedMessage("firmware.bin: " + ErrorText(ERROR_SHARING_VIOLATION), "\r\n");
    EXPECT_EQ(ask.messages,
              std::vector<std::string>{blind ? held : BadImageMessage(OnDeviceProblem("firmware.bin"), "\r\n")});
    EXPECT_EQ(TestDrive::ReadBytes(L"M:\\firmware.bin"), old);
  }
}

// A good image under a name Windows takes for a device (made here by its full \\?\ path) is
// refused with that reason, never read: the serial port of COM1.bin would hold the window for
// good, and the null device of nul.bin would read as an empty image. Nothing on the device is
// touched, the file stays the user's to rename at once, and another choice goes on.
TEST_F(Win32WindowTest, AnImageWhoseNameIsADeviceIsRefusedUnread) {
  TestDrive::OldFirmwareOnM("old");
  Pump(5000, [&] { return Shows("Header1"); });
  ASSERT_TRUE(Shows("Header1"));
  keys.shift = true;
  const std::wstring full = L"\\\\?\\" + folder;
  for (const auto& [name, device] : {std::pair{L"COM1.bin", "COM1"}, {L"nul.bin", "NUL"}}) {
    SCOPED_TRACE(device);
    TestDrive::WriteBytes(full + name, image);
    ask.messages.clear();
    ask.answers = {Utf8(folder + name)};
    Click();
    EXPECT_EQ(ask.messages, std::vector<std::string>{BadImageMessage(
                                UnreadableProblem(Utf8(name), "Windows takes the name for the device " +
                                                                  std::string(device) + ", not for a file"),
                                "\r\n")});
    EXPECT_TRUE(Shows("Header1"));
    EXPECT_EQ(TestDrive::ReadBytes(L"M:\\firmware.bin"), "old");
    EXPECT_TRUE(MoveFileW((full + name).c_str(), (full + L"renamed.bin").c_str())) << GetLastError();
    EXPECT_EQ(TestDrive::ReadBytes(folder + L"renamed.bin"), image);
    DeleteFileW((folder + L"renamed.bin").c_str());
  }
  ask.answers = {Utf8(folder + L"SelvraFW1.05-INT.bin")};
  Click();
  EXPECT_TRUE(Shows("Header2"));
}

// An image refused for what it holds is let go at once: the user can delete, rename or mend
// it while the wizard waits on page 1 for another choice.
TEST_F(Win32WindowTest, ARefusedImageIsLetGoAtOnce) {
  TestDrive::OldFirmwareOnM("old");
  Pump(5000, [&] { return Shows("Header1"); });
  ASSERT_TRUE(Shows("Header1"));
  keys.shift = true;
  for (const auto& [name, bytes, problem] :
       {std::tuple{L"short.bin", std::string(20, 'x'), IsolatedUtf8("short.bin") + " holds 20 bytes, too few for a firmware image."},
        {L"empty.bin", std::string(), IsolatedUtf8("empty.bin") + " is empty."}}) {
    SCOPED_TRACE(problem);
    const std::wstring path = folder + name;
    TestDrive::WriteBytes(path, bytes);
    ask.messages.clear();
    ask.answers = {Utf8(path)};
    Click();
    EXPECT_EQ(ask.messages, std::vector<std::string>{BadImageMessage(problem, "\r\n")});
    EXPECT_TRUE(Shows("Header1"));
    EXPECT_TRUE(MoveFileW(path.c_str(), (path + L".old").c_str())) << GetLastError();
    EXPECT_TRUE(DeleteFileW((path + L".old").c_str())) << GetLastError();
  }
}
