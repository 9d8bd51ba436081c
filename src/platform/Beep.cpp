/*
 * Beep plays the system beep unless a hook is set; SetBeepHook swaps in a new hook and returns the
 * old one.
 */
#include "platform/Beep.h"

#include <QApplication>

namespace Platform {
namespace {
BeepHook& currentHook() {
  static BeepHook hook;
  return hook;
}
}  // namespace

void Beep() {
  if (currentHook()) {
    currentHook()();
    return;
  }
  QApplication::beep();
}

BeepHook SetBeepHook(BeepHook hook) {
  BeepHook old = std::move(currentHook());
  currentHook() = std::move(hook);
  return old;
}

}  // namespace Platform
