#pragma once

#include <string>

// The two Kernel32 functions that the device search calls, each looked up by name every
// time it is called, as the program has always done (so a system without the Unicode
// label query still works through its 8-bit form).
namespace Flashwell::Win32 {

// Finds an exported function of Kernel32 by name; nullptr when there is none.
using FunctionLookup = void* (*)(const char* name);
void* LookUpKernel32(const char* name);

// SetErrorMode through Kernel32; gives the previous mode (0 when the function is missing).
unsigned SetErrorModeByName(unsigned mode, FunctionLookup lookup = LookUpKernel32);

// The label of the volume whose root is root ("M:\", or a folder a volume is mounted in,
// with its trailing backslash): GetVolumeInformationW when Kernel32 has it, else
// GetVolumeInformationA. Empty when the query fails or neither function exists.
std::string VolumeLabelOfRoot(const std::wstring& root, FunctionLookup lookup = LookUpKernel32);

// Keeps the system from showing its own message boxes for critical errors (a drive without
// a medium) while it lives, and puts the previous error mode back when it ends.
class ErrorModeGuard {
 public:
  explicit ErrorModeGuard(FunctionLookup lookup = LookUpKernel32);
  ~ErrorModeGuard();
  ErrorModeGuard(const ErrorModeGuard&) = delete;
  ErrorModeGuard& operator=(const ErrorModeGuard&) = delete;

 private:
  FunctionLookup lookup_;
  unsigned previous_;
};

}  // namespace Flashwell::Win32
