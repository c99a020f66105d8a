#pragma once
// Ctrl+C in a terminal (SIGINT) and SIGTERM (a logout, a service manager) end the game the way
// closing its window does, so its quit step runs (a food held out of the fridge goes back).
//
//   platform::StopSignals stops([] { /* ask the frame loop to quit: any thread */ });
//
// Made first, before any other thread: the two signals are blocked in every thread and taken by
// a watcher thread of its own, which calls `onStop` once. A second signal while the game is still
// closing ends the process at once.
#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace pimbo::platform {

class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool stopRequested() const { return stop_.load(); }

private:
    std::function<void()> onStop_;
    std::atomic_bool stop_{false};
    sigset_t before_{};
    std::thread watcher_;
};

}  // namespace pimbo::platform
