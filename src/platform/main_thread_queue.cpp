/*
 * Callbacks collect in one vector under the mutex and run from a second one after a swap, so
 * posting threads never wait for a running callback.
 */
#include "platform/main_thread_queue.h"

#include <exception>
#include <string>

#include "platform/log.h"

namespace pimbo::platform {

void MainThreadQueue::post(std::function<void()> callback) {
    if (!callback) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(callback));
}

std::size_t MainThreadQueue::runPending() {
    {
        std::lock_guard lock(mutex_);
        // The lock ends with this block, so a callback can itself call post() without deadlock.
        running_.swap(pending_);
    }
    std::size_t ran = 0;
    for (auto& callback : running_) {
        try {
            callback();
        } catch (const std::exception& e) {
            log(std::string("main thread callback failed: ") + e.what());
        } catch (...) {
            log("main thread callback failed");
        }
        // A callback that threw is counted too.
        ++ran;
    }
    // Must be empty before the next swap, or finished callbacks would return to the pending list
    // and run again.
    running_.clear();
    return ran;
}

std::size_t MainThreadQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace pimbo::platform
