// A browser page has no signals: it ends when its tab closes, and the page's own handlers keep
// what must be kept (the saves are copied to the browser's storage after every frame that changed
// them).
#include "platform/stop_signals.h"

namespace pimbo::platform {

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {}

void StopSignals::closed() {}

StopSignals::~StopSignals() = default;

}  // namespace pimbo::platform
