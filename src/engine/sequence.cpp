#include "engine/sequence.h"

#include <algorithm>

namespace pimbo::engine {

// Waits compare against the scaled clock with a small tolerance, so that sixty frames of 1/60 s
// count as one second although their float sum may fall a hair short.
static constexpr double kTimeTolerance = 1e-7;

void WaitSeconds::await_suspend(Sequence::Handle h) const noexcept {
    if (!(seconds > 0)) {  // no time at all (or not a number, which would never end): the next frame
        WaitNextFrame{}.await_suspend(h);
        return;
    }
    auto& p = h.promise();
    p.wake = Sequence::promise_type::Wake::AtTime;
    p.wakeAt = p.scheduler->now() + seconds;
    p.wakeFrame = p.scheduler->frame() + 1;  // never in the frame that asked
}

void WaitNextFrame::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wake = Sequence::promise_type::Wake::NextFrame;
    p.wakeFrame = p.scheduler->frame() + 1;
}

void suspendUntil(Sequence::Handle h, bool (*ask)(void*), void* awaiter) noexcept {
    auto& p = h.promise();
    p.wake = Sequence::promise_type::Wake::Until;
    p.until = ask;
    p.untilAwaiter = awaiter;
    p.wakeFrame = p.scheduler->frame() + 1;
}

Scheduler::~Scheduler() {
    for (auto& t : tasks_)
        if (t.handle) t.handle.destroy();
}

SequenceId Scheduler::start(Sequence sequence, uint64_t owner) {
    Sequence::Handle h = sequence.release();
    if (!h) return 0;
    h.promise().scheduler = this;
    SequenceId id = nextId_++;
    tasks_.push_back({id, owner, h});
    resume(tasks_.size() - 1);
    if (depth_ == 0) collect();
    return id;
}

void Scheduler::resume(size_t index) {
    ++depth_;
    Sequence::Handle h = tasks_[index].handle;
    h.promise().wake = Sequence::promise_type::Wake::Now;
    h.resume();  // may start or stop other sequences: tasks_ may grow, so re-index after
    --depth_;
    if (h.done()) tasks_[index].cancelled = true;
}

void Scheduler::tick(double now, uint64_t frame) {
    now_ = now;
    frame_ = frame;
    const size_t count = tasks_.size();  // sequences started during this tick wait for the next one
    for (size_t i = 0; i < count; ++i)
        if (ready(i, now, frame)) resume(i);
    collect();
}

bool Scheduler::ready(size_t index, double now, uint64_t frame) {
    if (tasks_[index].cancelled) return false;
    const auto& p = tasks_[index].handle.promise();
    switch (p.wake) {
        case Sequence::promise_type::Wake::Now: return true;
        case Sequence::promise_type::Wake::NextFrame: return frame >= p.wakeFrame;
        case Sequence::promise_type::Wake::AtTime: return frame >= p.wakeFrame && now + kTimeTolerance >= p.wakeAt;
        case Sequence::promise_type::Wake::Until: {
            if (frame < p.wakeFrame) return false;
            // The condition is game code: it may start or stop sequences, or remove objects, so
            // removals wait until it returns and it is not resumed if its own owner went.
            ++depth_;
            bool holds = p.until(p.untilAwaiter);
            --depth_;
            return holds && !tasks_[index].cancelled;
        }
    }
    return false;
}

void Scheduler::collect() {
    auto dead = std::stable_partition(tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.cancelled; });
    for (auto it = dead; it != tasks_.end(); ++it) it->handle.destroy();
    tasks_.erase(dead, tasks_.end());
}

void Scheduler::stop(SequenceId id) {
    for (auto& t : tasks_)
        if (t.id == id) t.cancelled = true;
    if (depth_ == 0) collect();
}

void Scheduler::stopOwner(uint64_t owner) {
    for (auto& t : tasks_)
        if (t.owner == owner) t.cancelled = true;
    if (depth_ == 0) collect();
}

void Scheduler::stopAll() {
    for (auto& t : tasks_) t.cancelled = true;
    if (depth_ == 0) collect();
}

bool Scheduler::isRunning(SequenceId id) const {
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const Task& t) { return t.id == id && !t.cancelled; });
}

size_t Scheduler::count() const {
    return std::count_if(tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.cancelled; });
}

}  // namespace pimbo::engine
