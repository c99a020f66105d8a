#pragma once
// Timed sequences: C++20 coroutines that wait in scaled seconds or for the next frame.
//
//   Sequence homescript::eatSequence(int points) {
//       co_await wait(1.0f);      // scaled seconds: a time scale of 0 freezes it
//       playSound(eatSound);
//       co_await nextFrame();
//   }
//
// A Sequence is lazy and move-only; it runs once handed to a Scheduler (Component::startSequence),
// which ties it to an owner object: when the owner goes away the sequence is destroyed without
// ever resuming again.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace pimbo::engine {

class Scheduler;

class Sequence {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        enum class Wake { Now, AtTime, NextFrame } wake = Wake::Now;
        double wakeAt = 0;       // scaled seconds, for AtTime
        uint64_t wakeFrame = 0;  // frame number, for NextFrame

        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }  // a throwing sequence is a programming error
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits the given scaled seconds (a wait of 0 still lasts until the next frame).
inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitNextFrame nextFrame() { return {}; }

using SequenceId = uint64_t;

// Runs sequences on the frame loop. Sequences whose waits end in the same frame resume in the order
// they were started.
class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Runs the sequence at once up to its first wait; it then belongs to `owner`.
    SequenceId start(Sequence sequence, uint64_t owner);
    // Resumes every sequence whose wait has ended by scaled time `now` in frame `frame`.
    void tick(double now, uint64_t frame);
    void stop(SequenceId id);
    void stopOwner(uint64_t owner);
    void stopAll();
    bool isRunning(SequenceId id) const;
    size_t count() const;

    // Sets the clock that waits begun this frame count from; called at the start of every frame,
    // so a wait begun in an update or a button handler lasts as long as one begun in a sequence.
    void setClock(double now, uint64_t frame) {
        now_ = now;
        frame_ = frame;
    }
    double now() const { return now_; }
    uint64_t frame() const { return frame_; }

private:
    struct Task {
        SequenceId id;
        uint64_t owner;
        Sequence::Handle handle;
        bool cancelled = false;
    };
    void resume(size_t index);
    void collect();

    std::vector<Task> tasks_;
    SequenceId nextId_ = 1;
    double now_ = 0;
    uint64_t frame_ = 0;
    int depth_ = 0;  // > 0 while a sequence is being resumed: removals wait until it returns
};

}  // namespace pimbo::engine
