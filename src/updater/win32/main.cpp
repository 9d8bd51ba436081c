// Flashwell for Windows: the firmware updater's single window and its message loop.
// The program reads no arguments and stores no settings.
#include <windows.h>

#include "updater/win32/Win32Window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Flashwell::Win32::Win32Window window;
  return window.Run();
}
