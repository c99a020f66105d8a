#pragma once
// Hands work from other threads (web requests, platform callbacks) to the frame loop.
//
//   queue.post([this] { adLoaded = true; });   // any thread
//   queue.runPending();                         // once a frame, on the frame loop's thread
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace pimbo::platform {

class MainThreadQueue {
public:
    // Any thread. Callbacks from one thread run in the order they were posted.
    void post(std::function<void()> callback);

    // Runs, on the calling thread and in order, the callbacks posted before the call; one posted
    // while they run waits for the next call. A callback that throws is logged and skipped.
    // Returns how many ran.
    std::size_t runPending();

    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;  // kept to reuse its storage
};

}  // namespace pimbo::platform
