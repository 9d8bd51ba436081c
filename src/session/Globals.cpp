#include "session/Globals.h"

namespace Globals {
SessionPtr CurSession;
}  // namespace Globals
