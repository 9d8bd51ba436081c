#include "session/Globals.h"

#include "session/SessionView.h"

namespace Globals {
SessionPtr CurSession;
std::vector<Platform::Volume> OrivenVols;
std::optional<Platform::Volume> OrivenVol;

namespace {
std::function<SessionView&()>& viewAccessor() {
  static std::function<SessionView&()> accessor;
  return accessor;
}
}  // namespace

void SetViewAccessor(std::function<SessionView&()> accessor) { viewAccessor() = std::move(accessor); }
SessionView& View() { return viewAccessor()(); }
bool HasView() { return static_cast<bool>(viewAccessor()); }
}  // namespace Globals
