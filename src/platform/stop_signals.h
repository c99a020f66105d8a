#pragma once
// Ctrl+C in a terminal (SIGINT), SIGTERM (a logout, a service manager) and SIGHUP (its terminal or
// session closed) end the game the way closing its window does, so its quit step runs (a food held
// out of the fridge goes back).
//
//   platform::StopSignals stops([] { /* ask the frame loop to quit: any thread */ });
//
// Made first, before any other thread: the two signals are blocked in every thread and taken by
// a watcher thread of its own, which calls `onStop` once. A second signal while the game is still
// closing ends the process as soon as the quit step has run (`closed()`), never before it.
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
    // The quit step has run (what it saves is saved): a second signal, come or to come, may end the
    // process at once from here on.
    void closed();

private:
    std::function<void()> onStop_;
    std::atomic_bool stop_{false};
    std::atomic_bool closed_{false};
    std::atomic_int again_{0};  // the second signal, while the game was still closing
    sigset_t before_{};
    std::thread watcher_;
};

}  // namespace pimbo::platform
