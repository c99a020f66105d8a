#include "app/automation.h"

#include <cmath>
#include <map>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "platform/local_time.h"

namespace pimbo::app {

using engine::Button;
using engine::GameObject;

namespace {
constexpr int kFramesPerSecond = 60;
// The longest a single wait may run: a day of game time (far more would only overflow the count).
constexpr float kMaxWaitSeconds = 86400;
// 86400 * 60 is 5184000, which a float holds exactly and an int can count.
constexpr float kMaxFrames = kMaxWaitSeconds * kFramesPerSecond;
constexpr int kDragFrames = 30;  // a drag takes 0.5 s

// Accepts a word only if all of it is a finite number. "1.5x" fails because stof uses 3 of its 4
// characters, "abc" and out-of-range values throw, and "inf" parses but is refused by isfinite. v
// may have been changed even when the result is false.
bool parseFloat(const std::string& s, float& v) {
    try {
        size_t used = 0;
        v = std::stof(s, &used);
        return used == s.size() && std::isfinite(v);
    } catch (const std::exception&) {
        return false;
    }
}

// A coordinate for scripts: at most three decimals, no trailing zeros, never "-0".
std::string coordinateText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    // The decimal point stops the erase, so 100.000 becomes "100." and then "100", while 12.500
    // becomes "12.5".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0004 prints as "-0.000" and has shrunk to "-0" by here.
    if (s == "-0") s = "0";
    return s;
}

// One line per named object still in the scene: its name, its button action in brackets and its
// label text in quotes.
void writeObjects(const engine::Scene& scene, std::ostream& out) {
    for (auto& o : scene.objects()) {
        // Hidden objects are listed too; the skipped ones are those without a name and those
        // already marked destroyed but still held by the scene.
        if (o->name().empty() || o->destroyed()) continue;
        out << "  " << o->name();
        if (auto* b = o->get<Button>(); b && !b->action.empty()) out << "  [" << b->action << "]";
        if (auto* t = o->get<engine::Text>(); t && !t->text.empty()) out << "  \"" << t->text << "\"";
        out << "\n";
    }
}

// The arrow keys a script holds down, per runner, for the length of its script.
struct HeldArrows {
    bool left = false, right = false;
};
std::map<const ScriptRunner*, HeldArrows>& heldArrows() {
    static std::map<const ScriptRunner*, HeldArrows> held;
    return held;
}

// Uses the same test as writeObjects(), so a heading printed on its answer has at least one line
// under it.
bool anyNamed(const engine::Scene& scene) {
    for (auto& o : scene.objects())
        if (!o->name().empty() && !o->destroyed()) return true;
    return false;
}
}  // namespace

// `any` records that a word has begun, which lets "" count as an empty word. Quotes may open
// inside a word, so a"b c"d gives the single word ab cd, and an unclosed quote runs to the end of
// the line. An unquoted # ends the line even in mid-word. The carriage return counts as a blank,
// so scripts with Windows line ends work.
std::vector<std::string> splitScriptLine(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '#' && !quoted) {
            break;
        } else if ((c == ' ' || c == '\t' || c == '\r') && !quoted) {
            if (any) words.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) words.push_back(cur);
    return words;
}

ScriptRunner::ScriptRunner(engine::Engine& engine, platform::FakeClock& clock, std::ostream& out, std::ostream& err)
    : engine_(engine), clock_(clock), out_(out), err_(err) {}

// Adding a name again replaces its handler. execute() tests clock and scene before this map and
// the other built-in commands after it, so a handler called tap would replace the built-in one,
// but one called clock would not be reached.
void ScriptRunner::addCommand(const std::string& name, Handler handler, bool beforeScene) {
    custom_[name] = {std::move(handler), beforeScene};
}

int ScriptRunner::run(const std::string& scriptText, const std::string& defaultScene) {
    defaultScene_ = defaultScene;
    heldArrows().erase(this);  // a script starts with no key held
    struct LetGo {
        const ScriptRunner* runner;
        ~LetGo() { heldArrows().erase(runner); }
    } letGo{this};
    std::istringstream in(scriptText);
    std::string line;
    int number = 0;
    while (!quit_ && std::getline(in, line)) {
        ++number;
        auto words = splitScriptLine(line);
        if (words.empty()) continue;
        std::string error = execute(words);
        if (!error.empty()) {
            out_.flush();
            err_ << "script line " << number << ": " << error << "\n";
            return 1;
        }
        if (engine_.quitRequested()) break;
    }
    out_.flush();
    return 0;
}

void ScriptRunner::ensureScene() {
    if (!engine_.activeScene()) {
        engine_.loadScene(defaultScene_);
        engine_.runFrame();
    }
}

// Down and up fall in separate frames, so the game gets a frame with the finger down before the
// release. A touch therefore costs two frames of game time.
void ScriptRunner::touch(float x, float y) {
    engine_.input().pointerDown({x, y});
    engine_.runFrame();
    engine_.input().pointerUp({x, y});
    engine_.runFrame();
}

// Runs 32 frames: one for the press, 30 for the moves and one for the release. From x 100 to x
// 400, move 15 has t = 0.5 and lands on 250. The last move has t = 1, so the pointer is already on
// the target for a frame before it lifts.
std::string ScriptRunner::dragTo(float fx, float fy, float tx, float ty) {
    engine_.input().pointerDown({fx, fy});
    engine_.runFrame();
    for (int i = 1; i <= kDragFrames; ++i) {
        float t = static_cast<float>(i) / kDragFrames;
        engine_.input().pointerMove({fx + (tx - fx) * t, fy + (ty - fy) * t});
        engine_.runFrame();
    }
    engine_.input().pointerUp({tx, ty});
    engine_.runFrame();
    return {};
}

// Gives the screen point to touch for an object. On failure it fills in error and leaves x and y
// unset, so callers must check the result before using them.
bool ScriptRunner::centreOf(const std::string& name, float& x, float& y, std::string& error) {
    GameObject* o = engine_.find(name);
    if (!o) {
        error = "no object named " + name;
        return false;
    }
    if (!o->activeInHierarchy()) {
        error = name + " is not shown";
        return false;
    }
    engine::Vec2 c;
    if (o->isUI()) {
        c = engine::uiScreenCenter(*o);
    } else {
        engine::Vec3 p = o->worldPosition();
        // The middle of what a finger would touch: its picture, or else its enabled contact area.
        const engine::Collider* area = nullptr;
        for (auto& comp : o->components())
            if (auto* col = dynamic_cast<const engine::Collider*>(comp.get()); col && col->enabled && !area) area = col;
        // A sprite wins over a contact area, and with neither the object's own position stands.
        // The offset goes through the world matrix, so the object's scale and rotation count.
        if (auto* sr = o->get<engine::SpriteRenderer>(); !sr && area) {
            engine::Vec2 w = o->worldMatrix().apply(area->offset);
            p = {w.x, w.y, p.z};
        } else if (sr) {
            engine::Vec2 s = sr->drawSize();
            // The pivot is a fraction of the drawn size, so this is the way from pivot to middle.
            // With size 2 by 4 and pivot (0.5, 0) it is (0, 2).
            engine::Vec2 local{(0.5f - sr->pivot.x) * s.x, (0.5f - sr->pivot.y) * s.y};
            engine::Vec2 w = o->worldMatrix().apply(local);
            p = {w.x, w.y, p.z};
        }
        c = o->scene().camera.worldToScreen(p);
    }
    x = c.x;
    y = c.y;
    return true;
}

std::string ScriptRunner::execute(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    auto need = [&](size_t n) { return w.size() == n + 1; };

    if (cmd == "clock") {
        if (w.size() != 3) return "clock needs dd-MM-yyyy HH:mm:ss";
        auto t = platform::parseTimestampText(w[1] + " " + w[2]);
        if (!t) return "clock needs dd-MM-yyyy HH:mm:ss, not " + w[1] + " " + w[2];
        clock_.set(*t);
        return {};
    }
    if (cmd == "scene") {
        if (!need(1)) return "scene needs a name";
        if (!engine_.hasScene(w[1])) return "no scene named " + w[1];
        if (engine_.activeScene()) {
            engine_.loadScene(w[1]);
            engine_.runFrame();  // the switch happens at the end of this frame
        } else {
            engine_.loadScene(w[1]);
        }
        engine_.runFrame();  // the new scene starts
        return {};
    }
    if (auto it = custom_.find(cmd); it != custom_.end()) {
        if (!it->second.beforeScene) ensureScene();
        return it->second.handler(std::vector<std::string>(w.begin() + 1, w.end()));
    }
    if (cmd == "tilt") {
        float a;
        if (!need(1) || !parseFloat(w[1], a) || a < -1 || a > 1) return "tilt needs a number from -1 to 1";
        engine_.input().setTilt(a);
        return {};
    }

    ensureScene();
    if (cmd == "wait") {
        float s;
        if (!need(1) || !parseFloat(w[1], s) || s < 0 || s > kMaxWaitSeconds)
            return "wait needs seconds from 0 to 86400";
        engine_.runFrames(static_cast<int>(std::lround(s * kFramesPerSecond)));
        return {};
    }
    if (cmd == "frames") {
        float n;
        if (!need(1) || !parseFloat(w[1], n) || n < 0 || n > kMaxFrames || n != std::floor(n))
            return "frames needs a whole number from 0 to 5184000";
        engine_.runFrames(static_cast<int>(n));
        return {};
    }
    if (cmd == "press") {
        if (!need(1)) return "press needs a button action";
        // A finger can press only what is on the screen: a button whose middle is off it (a list
        // scrolled away, a panel slid out) is refused, as it is out of the player's reach.
        auto onScreen = [](engine::Vec2 c) {
            return c.x >= 0 && c.x < engine::kScreenWidth && c.y >= 0 && c.y < engine::kScreenHeight;
        };
        GameObject* found = nullptr;
        bool reachable = false;
        for (auto* scene : {engine_.activeScene(), &engine_.persistentScene()}) {
            if (!scene || reachable) continue;
            for (auto& o : scene->objects()) {
                auto* b = o->get<Button>();
                if (b && b->action == w[1] && o->activeInHierarchy() && !o->destroyed()) {
                    if (!found) found = o.get();
                    if (onScreen(engine::uiScreenCenter(*o))) {
                        found = o.get();
                        reachable = true;
                        break;
                    }
                }
            }
        }
        if (!found) return "no shown button wired to " + w[1];
        engine::Vec2 c = engine::uiScreenCenter(*found);
        if (!reachable)
            return "the button wired to " + w[1] + " is off the screen: its middle is at " + coordinateText(c.x) + " " +
                   coordinateText(c.y) + ", outside 0 0 to 540 960";
        touch(c.x, c.y);
        return {};
    }
    if (cmd == "tap") {
        if (!need(1)) return "tap needs an object name";
        float x, y;
        std::string error;
        if (!centreOf(w[1], x, y, error)) return error;
        touch(x, y);
        return {};
    }
    if (cmd == "where") {
        // Where `tap NAME` would touch, for drivers that touch the game from outside (a browser).
        if (!need(1)) return "where needs an object name";
        float x, y;
        std::string error;
        if (!centreOf(w[1], x, y, error)) return error;
        out_ << coordinateText(x) << " " << coordinateText(y) << "\n";
        out_.flush();
        return {};
    }
    if (cmd == "tapat") {
        float x, y;
        if (!need(2) || !parseFloat(w[1], x) || !parseFloat(w[2], y)) return "tapat needs X Y";
        touch(x, y);
        return {};
    }
    if (cmd == "drag") {
        float fx, fy, tx, ty;
        std::string error;
        if (w.size() == 4 && w[2] == "onto") {
            if (!centreOf(w[1], fx, fy, error) || !centreOf(w[3], tx, ty, error)) return error;
            return dragTo(fx, fy, tx, ty);
        }
        if (w.size() != 4 || !parseFloat(w[2], tx) || !parseFloat(w[3], ty)) return "drag needs NAME X Y or NAME onto NAME2";
        if (!centreOf(w[1], fx, fy, error)) return error;
        return dragTo(fx, fy, tx, ty);
    }
    if (cmd == "text") {
        if (!need(1)) return "text needs a label name";
        GameObject* o = engine_.find(w[1]);
        if (!o) return "no object named " + w[1];
        auto* t = o->get<engine::Text>();
        if (!t) return w[1] + " is not a label";
        out_ << t->text << "\n";
        out_.flush();
        return {};
    }
    if (cmd == "shown") {
        if (!need(1)) return "shown needs an object name";
        GameObject* o = engine_.find(w[1]);
        if (!o) return "no object named " + w[1];
        out_ << (o->activeInHierarchy() ? "true" : "false") << "\n";
        out_.flush();
        return {};
    }
    if (cmd == "screenshot") {
        if (!need(1)) return "screenshot needs a file";
        if (!engine_.renderer()) return "this run draws nothing";
        engine_.render();
        if (!engine_.renderer()->saveScreenshot(w[1])) return "could not write " + w[1];
        return {};
    }
    if (cmd == "list") {
        // The scene as it is now: texts as they read, objects made since it loaded, and the
        // objects kept across scene loads.
        if (const engine::Scene* scene = engine_.activeScene()) {
            out_ << "scene " << scene->name() << "\n";
            writeObjects(*scene, out_);
        }
        if (anyNamed(engine_.persistentScene())) {
            out_ << "kept\n";
            writeObjects(engine_.persistentScene(), out_);
        }
        out_.flush();
        return {};
    }
    if (cmd == "pos") {
        if (!need(1)) return "pos needs an object name";
        GameObject* o = engine_.find(w[1]);
        if (!o) return "no object named " + w[1];
        engine::Vec2 p;
        if (o->isUI()) {
            p = o->rect->anchoredPosition;
        } else {
            engine::Vec3 world = o->worldPosition();
            p = {world.x, world.y};
        }
        out_ << coordinateText(p.x) << " " << coordinateText(p.y) << "\n";
        out_.flush();
        return {};
    }
    if (cmd == "tint") {
        if (!need(1)) return "tint needs an object name";
        GameObject* o = engine_.find(w[1]);
        if (!o) return "no object named " + w[1];
        const engine::Color* color = nullptr;
        if (auto* image = o->get<engine::Image>()) color = &image->color;
        else if (auto* sr = o->get<engine::SpriteRenderer>()) color = &sr->color;
        if (!color) return w[1] + " has no picture";
        out_ << engine::toHexText(*color) << "\n";
        out_.flush();
        return {};
    }
    if (cmd == "count") {
        if (!need(1)) return "count needs an object name";
        // None at all is a count like any other: the last coin taken, the bombs all gone.
        size_t n = 0;
        for (const engine::Scene* scene : {engine_.activeScene(), &engine_.persistentScene()})
            if (scene)
                for (GameObject* o : scene->findAll(w[1]))
                    if (o->activeInHierarchy()) ++n;
        out_ << n << "\n";
        out_.flush();
        return {};
    }
    if (cmd == "focus") {
        // The window losing the player's attention (another window in front, hidden, minimised)
        // and getting it back, as the window backend reports them; the frame after hears of it.
        if (!need(1) || (w[1] != "lost" && w[1] != "back")) return "focus needs lost or back";
        engine_.input().setFocus(w[1] == "back");
        engine_.runFrames(1);
        return {};
    }
    if (cmd == "key") {
        static const std::map<std::string, engine::Key> keys = {{"escape", engine::Key::Escape},
                                                                {"enter", engine::Key::Confirm},
                                                                {"space", engine::Key::Confirm},
                                                                {"left", engine::Key::Left},
                                                                {"right", engine::Key::Right}};
        if (w.size() == 3) {
            // An arrow held down, or let go: the press as the window reports it, and the tilt that
            // the held arrows give where there is no tilt sensor (right 1, left -1, both 0). No
            // frame runs, so a `wait` between the two is exactly how long it is held.
            if ((w[1] != "left" && w[1] != "right") || (w[2] != "down" && w[2] != "up"))
                return "a held key needs left or right, then down or up";
            HeldArrows& held = heldArrows()[this];
            bool& arrow = w[1] == "left" ? held.left : held.right;
            const bool down = w[2] == "down";
            if (down && !arrow) engine_.input().keyDown(w[1] == "left" ? engine::Key::Left : engine::Key::Right);
            arrow = down;
            engine_.input().setTilt((held.right ? 1.0f : 0.0f) - (held.left ? 1.0f : 0.0f), true);
            return {};
        }
        auto it = need(1) ? keys.find(w[1]) : keys.end();
        if (it == keys.end()) return "key needs escape, enter, space, left or right";
        engine_.input().keyDown(it->second);
        engine_.runFrames(1);
        return {};
    }
    if (cmd == "quit") {
        engine_.notifyApplicationQuit();
        engine_.requestQuit();
        quit_ = true;
        return {};
    }
    return "unknown command " + cmd;
}

// An unknown scene name prints nothing. Objects the game makes while playing do not appear, unlike
// with the list command.
void listSceneObjects(engine::Engine& engine, const std::string& scene, std::ostream& out) {
    if (!engine.hasScene(scene)) return;
    // Authored only: nothing starts, so listing reads and writes no save file.
    auto s = engine.authorDetached(scene);
    out << "scene " << s->name() << "\n";
    writeObjects(*s, out);
}

}  // namespace pimbo::app
