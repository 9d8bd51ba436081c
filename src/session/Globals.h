#pragma once

#include "session/osnSession.h"

// The editor's shared state.
namespace Globals {
// The session being edited; null until one is opened.
extern SessionPtr CurSession;
}  // namespace Globals
