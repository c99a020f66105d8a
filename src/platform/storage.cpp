#include "platform/storage.h"

#include <atomic>

namespace pimbo::platform {

namespace {
std::atomic_bool changed{false};
}  // namespace

void noteStorageChanged() { changed = true; }

bool takeStorageChanged() { return changed.exchange(false); }

}  // namespace pimbo::platform
