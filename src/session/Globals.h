#pragma once

#include "platform/Volume.h"
#include "session/osnSession.h"

#include <optional>
#include <vector>

// The editor's shared state.
namespace Globals {
// The session being edited; null until one is opened.
extern SessionPtr CurSession;
// The mounted volumes recognised as devices, in the order they were found. Written
// only by the device watch on the main thread.
extern std::vector<Platform::Volume> OrivenVols;
// The device volume chosen in the device browser; empty when none is chosen.
extern std::optional<Platform::Volume> OrivenVol;
}  // namespace Globals
