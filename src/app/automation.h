#pragma once
// Automation scripts: one command a line, driving the real game headless through the same input
// path a finger uses. docs/automation.md is the reference.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace pimbo::platform {
class FakeClock;
}

namespace pimbo::engine {
class Engine;
}

namespace pimbo::app {

class ScriptRunner {
public:
    // `out` receives what the script prints (labels, shown-checks); `err` its errors.
    ScriptRunner(engine::Engine& engine, platform::FakeClock& clock, std::ostream& out, std::ostream& err);

    // A command of the game's own (for example "ads"); the handler gets the words after the name
    // and returns an error text, empty on success. `beforeScene` commands may run before any scene.
    using Handler = std::function<std::string(const std::vector<std::string>& args)>;
    void addCommand(const std::string& name, Handler handler, bool beforeScene = false);

    // Runs the whole script; returns the exit status (0 when every command worked).
    int run(const std::string& scriptText, const std::string& defaultScene);

private:
    std::string execute(const std::vector<std::string>& words);
    void ensureScene();
    void touch(float x, float y);
    std::string dragTo(float fromX, float fromY, float toX, float toY);
    bool centreOf(const std::string& name, float& x, float& y, std::string& error);

    engine::Engine& engine_;
    platform::FakeClock& clock_;
    std::ostream& out_;
    std::ostream& err_;
    std::string defaultScene_;
    struct Custom {
        Handler handler;
        bool beforeScene;
    };
    std::map<std::string, Custom> custom_;
    bool quit_ = false;
};

// Splits a script line into words; quoted words may hold spaces. Comments start with '#'.
std::vector<std::string> splitScriptLine(const std::string& line);

// Lists a scene's named objects as authored (nothing in it starts), with the action of every
// button and the text of every label, one a line.
void listSceneObjects(engine::Engine& engine, const std::string& scene, std::ostream& out);

}  // namespace pimbo::app
