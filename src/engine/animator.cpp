/*
 * Runs a state machine that poses objects over time. Each update() takes at most one transition,
 * advances the time in the state, moves on to `next` once the state's length is reached, and then
 * poses. After setup, changes of state go through enter(), which restarts the time and runs the
 * state's callback.
 */
#include "engine/animator.h"

#include "engine/engine.h"

namespace pimbo::engine {

// The first state added becomes the current one, but its `enter` callback waits for start().
void Animator::addState(State s) {
    bool first = states_.empty();
    states_.push_back(std::move(s));
    if (first && current_.empty()) current_ = states_.front().name;
}

void Animator::addTransition(Transition t) { transitions_.push_back(std::move(t)); }

void Animator::addTriggerTransition(const std::string& from, const std::string& to, const std::string& trigger) {
    transitions_.push_back({from, to, nullptr, trigger});
}

void Animator::addBoolTransition(const std::string& from, const std::string& to, const std::string& param, bool value) {
    transitions_.push_back({from, to, [param, value](const Animator& a) { return a.getBool(param) == value; }, ""});
}

void Animator::play(const std::string& state) { enter(state); }

bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

int Animator::getInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

bool Animator::triggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

const Animator::State* Animator::find(const std::string& name) const {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::enter(const std::string& state) {
    current_ = state;
    time_ = 0;
    if (const State* s = find(state); s && s->enter) s->enter();
}

void Animator::start() {
    if (!current_.empty()) enter(current_);
}

void Animator::update() {
    for (const Transition& t : transitions_) {
        if (t.from != "*" && t.from != current_) continue;
        // Without this, a "*" transition whose condition stays true would re-enter its own state
        // every frame and keep restarting its time.
        if (t.to == current_ && t.from == "*") continue;
        if (!t.trigger.empty()) {
            if (!triggerSet(t.trigger)) continue;
            // Consumed only when its transition is taken; until then a trigger stays set. A
            // transition with a trigger ignores `when`.
            triggers_[t.trigger] = false;
        } else if (!t.when || !t.when(*this)) {
            continue;
        }
        enter(t.to);
        break;
    }
    time_ += engine().time().deltaTime;
    const State* s = find(current_);
    if (!s) return;
    if (s->length > 0 && time_ >= s->length && !s->next.empty()) {
        // Poses the exact end first: with length 0.5 and time 0.52 it poses 0.5, then the next
        // state starts from 0.
        if (s->pose) s->pose(s->length);
        enter(s->next);
        // Looked up again by name, as the `enter` callback may itself have called play().
        s = find(current_);
    }
    if (s && s->pose) s->pose(time_);
}

}  // namespace pimbo::engine
