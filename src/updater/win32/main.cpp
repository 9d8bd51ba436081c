// Flashwell for Windows: the firmware updater's single window and its message loop.
// The program reads no arguments and stores no settings. A second start brings the running
// wizard to the front instead of opening another one on the same device, or says that the
// running one does not answer.
#include <windows.h>

#include "updater/core/Texts.h"
#include "updater/win32/Win32Services.h"
#include "updater/win32/Win32SingleInstance.h"
#include "updater/win32/Win32Window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Flashwell::Win32::Win32SingleInstance single;
  if (!single.Claim()) {
    if (single.Answered()) return 0;
    Flashwell::Win32::Win32Dialogs().Message(Flashwell::NotAnsweringMessage("\r\n"));
    return 1;
  }
  Flashwell::Win32::Win32Window window;
  return window.Run();
}
