/*
 * Defines the editor's shared state; each starts null or empty.
 */
#include "session/Globals.h"

namespace Globals {
SessionPtr CurSession;
std::vector<Platform::Volume> OrivenVols;
std::optional<Platform::Volume> OrivenVol;
}  // namespace Globals
