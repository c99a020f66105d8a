#pragma once
// Timed sequences: C++20 coroutines that wait in scaled seconds, for the next frame, or until a
// condition holds.
//
//   Sequence homescript::eatSequence(int points) {
//       co_await wait(1.0f);      // scaled seconds: a time scale of 0 freezes it
//       playSound(eatSound);
//       co_await nextFrame();
//       co_await waitUntil([this] { return !inSleep; });
//   }
//
// "The next frame" is spelt nextFrame(). A wait of no time (0 worked out from a value, or less)
// is the same wait: it ends in the next frame, whatever the time scale.
//
// A Sequence is lazy and move-only; it runs once handed to a Scheduler (Component::startSequence),
// which ties it to an owner object: when the owner goes away the sequence is destroyed without
// ever resuming again.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's C++ library has the coroutine types only in their experimental home (its
// compiler takes them from there); they are the same types.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

namespace pimbo::engine {

class Scheduler;

class Sequence {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        enum class Wake { Now, AtTime, NextFrame, Until } wake = Wake::Now;
        double wakeAt = 0;       // scaled seconds, for AtTime
        uint64_t wakeFrame = 0;  // the first frame it may resume in (all kinds)
        bool (*until)(void*) = nullptr;  // for Until: asks the waiting awaiter's condition
        void* untilAwaiter = nullptr;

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

// Suspends for a WaitUntil: `ask(awaiter)` is its condition.
void suspendUntil(Sequence::Handle h, bool (*ask)(void*), void* awaiter) noexcept;

// Waits until the predicate holds. It is asked at once: if it already holds, the sequence goes on
// without waiting. Otherwise it is asked once a frame, when the scheduler resumes sequences, from
// the next frame on, and the sequence resumes in the first frame it holds. Like nextFrame() it
// counts frames, not time: it is asked while the time scale is 0 too (a paused game's buttons can
// still end it). It is never asked again once the sequence's object is gone. A predicate that
// stays true ends every wait at once, so a loop around it must change what it tests.
template <class Predicate>
struct WaitUntil {
    Predicate predicate;
    bool await_ready() { return static_cast<bool>(predicate()); }
    // The awaiter lives in the coroutine's frame while it waits, so the scheduler may ask it.
    void await_suspend(Sequence::Handle h) noexcept { suspendUntil(h, &ask, this); }
    void await_resume() const noexcept {}
    static bool ask(void* self) { return static_cast<bool>(static_cast<WaitUntil*>(self)->predicate()); }
};

// Waits the given scaled seconds. No time at all (0, less, or not a number) waits for the next
// frame, exactly as nextFrame() does; write nextFrame() when that is what is meant.
inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitNextFrame nextFrame() { return {}; }
// With g++ 12, a condition written in place that owns something (a lambda capturing a shared_ptr
// by copy) is destroyed twice at the end of the co_await, a compiler fault: capture pointers or
// references, or make the condition a named local first and pass it with std::move.
template <class Predicate>
WaitUntil<std::decay_t<Predicate>> waitUntil(Predicate&& predicate) {
    return {std::forward<Predicate>(predicate)};
}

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
    bool ready(size_t index, double now, uint64_t frame);
    void collect();

    std::vector<Task> tasks_;
    SequenceId nextId_ = 1;
    double now_ = 0;
    uint64_t frame_ = 0;
    int depth_ = 0;  // > 0 while a sequence is being resumed: removals wait until it returns
};

}  // namespace pimbo::engine
