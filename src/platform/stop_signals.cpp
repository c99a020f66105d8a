#include "platform/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>

namespace pimbo::platform {

namespace {

// SIGUSR2 only wakes the watcher when the game closes by itself.
sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGUSR2);
    return set;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    const sigset_t set = watchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, &before_);  // inherited by every thread made after this
    watcher_ = std::thread([this, set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            if (signal == SIGUSR2) return;
            if (stop_.exchange(true)) {
                // Asked twice: stop now, but not before the quit step has given back what it holds.
                if (closed_.load()) std::_Exit(128 + signal);
                again_.store(signal);
                continue;
            }
            if (onStop_) onStop_();
        }
    });
}

void StopSignals::closed() {
    closed_.store(true);
    if (const int signal = again_.load()) std::_Exit(128 + signal);
}

StopSignals::~StopSignals() {
    pthread_kill(watcher_.native_handle(), SIGUSR2);
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace pimbo::platform
