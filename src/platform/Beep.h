#pragma once

#include <functional>

namespace Platform {

// The system beep, for an action the program cannot carry out.
void Beep();

using BeepHook = std::function<void()>;
// Replaces what Beep does (tests count beeps) and returns the previous hook; an
// empty hook restores the system beep.
BeepHook SetBeepHook(BeepHook hook);

}  // namespace Platform
