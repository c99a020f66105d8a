#pragma once
// Animation state machines driven by named booleans, integers and triggers. Each state poses its
// objects procedurally from the time spent in it (bobbing, squash and stretch, blinking ...).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"

namespace pimbo::engine {

class Animator : public Component {
public:
    struct State {
        std::string name;
        // Poses the objects for `t` scaled seconds spent in this state.
        std::function<void(float t)> pose;
        float length = 0;         // > 0: the state ends after this long ...
        std::string next;         // ... and goes on to this one (when set)
        std::function<void()> enter;
    };
    struct Transition {
        std::string from;  // "*" for any state
        std::string to;
        std::function<bool(const Animator&)> when;
        std::string trigger;  // a trigger it consumes, when set
    };

    void addState(State s);
    // Transitions are tried in the order added; the first that holds is taken.
    void addTransition(Transition t);
    void addTriggerTransition(const std::string& from, const std::string& to, const std::string& trigger);
    void addBoolTransition(const std::string& from, const std::string& to, const std::string& param, bool value);
    void play(const std::string& state);

    void setBool(const std::string& name, bool v) { bools_[name] = v; }
    bool getBool(const std::string& name) const;
    void setInteger(const std::string& name, int v) { ints_[name] = v; }
    int getInteger(const std::string& name) const;
    void setTrigger(const std::string& name) { triggers_[name] = true; }
    void resetTrigger(const std::string& name) { triggers_[name] = false; }
    bool triggerSet(const std::string& name) const;

    const std::string& currentState() const { return current_; }
    float timeInState() const { return time_; }

    void start() override;
    void update() override;

private:
    void enter(const std::string& state);
    const State* find(const std::string& name) const;

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    std::map<std::string, bool> triggers_;
    std::string current_;
    float time_ = 0;
};

}  // namespace pimbo::engine
