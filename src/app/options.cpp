#include "app/options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pimbo::app {

namespace {

// Every option, in the order of the help text.
constexpr const char* kOptionNames[] = {
    "--headless", "--save-dir", "--seed",          "--tuning",        "--script",       "--screenshot",
    "--scene",    "--frames",   "--contact-sheet", "--render-sounds", "--list-objects", "--version",
    "--help",     "--quit-after-first-frame", "--record-audio", "--language", "--economy",
};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

std::string allOptions() {
    std::vector<std::string> names(std::begin(kOptionNames), std::end(kOptionNames));
    return "the options are " + joined(names);
}

// "--name=value" is "--name value" written as one word (GNU style).
std::string nameOf(const std::string& a) {
    const auto equals = a.find('=');
    return a.rfind("--", 0) == 0 && equals != std::string::npos ? a.substr(0, equals) : a;
}

bool isOption(const std::string& word) {
    const std::string a = nameOf(word);
    if (a == "-h") return true;
    for (const char* name : kOptionNames)
        if (a == name) return true;
    return false;
}

// Decimal digits only (no sign, no spaces), from `low` to `high`.
std::optional<unsigned long long> wholeNumber(const std::string& text, unsigned long long low, unsigned long long high) {
    // Without this check an empty text would pass the digit loop and strtoull would turn it into
    // 0, which --seed accepts.
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // strtoull reports overflow through errno and leaves it alone on success, so an old ERANGE has
    // to be cleared first. The result alone cannot tell: with a 64-bit type 18446744073709551616
    // overflows to ULLONG_MAX, the same number that 18446744073709551615 gives rightly.
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || n < low || n > high) return std::nullopt;
    return n;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& scenes,
                                    std::string& error) {
    Options o;
    const std::string sceneList = joined(scenes);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string a = isOption(args[i]) ? nameOf(args[i]) : args[i];
        const bool withValue = a.size() < args[i].size();  // "--seed=5": its value comes with it
        const std::string inlineValue = withValue ? args[i].substr(a.size() + 1) : std::string();
        // The word after an option that takes one; another option there means the value is missing.
        auto value = [&](const std::string& what) -> std::optional<std::string> {
            if (withValue) return inlineValue;
            if (i + 1 >= args.size() || isOption(args[i + 1])) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        auto path = [&](const std::string& what) -> std::optional<std::string> {
            auto v = value(what);
            if (v && v->empty()) {
                error = a + " needs " + what + ", not \"\"";
                return std::nullopt;
            }
            return v;
        };
        const bool flag = a == "--headless" || a == "--help" || a == "-h" || a == "--version" || a == "--list-objects" ||
                          a == "--quit-after-first-frame" || a == "--economy";
        if (flag && withValue) {
            error = a + " takes no value, not " + inQuotes(inlineValue);
            return std::nullopt;
        }
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--list-objects") {
            o.listObjects = true;
        } else if (a == "--quit-after-first-frame") {
            o.quitAfterFirstFrame = true;
        } else if (a == "--economy") {
            o.economy = true;
        } else if (a == "--save-dir") {
            if (!(o.saveDir = path("a folder"))) return std::nullopt;
        } else if (a == "--language") {
            // Any code: one the game has no texts for plays in English, with a log line.
            if (!(o.language = value("a language code such as de, es, fr, pt_BR, tr"))) return std::nullopt;
        } else if (a == "--tuning") {
            if (!(o.tuningFile = path("a tuning file (JSON)"))) return std::nullopt;
        } else if (a == "--script") {
            if (!(o.scriptFile = path("a script file"))) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!(o.screenshotFile = path("a PNG file"))) return std::nullopt;
        } else if (a == "--contact-sheet") {
            if (!(o.contactSheetFile = path("a PNG file"))) return std::nullopt;
        } else if (a == "--record-audio") {
            if (!(o.recordAudioFile = path("a WAV file"))) return std::nullopt;
        } else if (a == "--render-sounds") {
            if (!(o.renderSoundsDir = path("a folder"))) return std::nullopt;
        } else if (a == "--scene") {
            if (!(o.scene = value("a scene name: one of " + sceneList))) return std::nullopt;
            bool known = false;
            for (const auto& s : scenes) known = known || s == *o.scene;
            if (!known) {
                error = "no scene named " + inQuotes(*o.scene) + "; the scenes are " + sceneList;
                return std::nullopt;
            }
        } else if (a == "--seed") {
            const std::string range = "a whole number from 0 to " + std::to_string(ULLONG_MAX);
            auto v = value(range);
            if (!v) return std::nullopt;
            auto n = wholeNumber(*v, 0, ULLONG_MAX);
            if (!n) {
                error = a + " needs " + range + ", not " + inQuotes(*v);
                return std::nullopt;
            }
            o.seed = *n;
        } else if (a == "--frames") {
            const std::string range = "a whole number from 1 to " + std::to_string(INT_MAX);
            auto v = value(range);
            if (!v) return std::nullopt;
            auto n = wholeNumber(*v, 1, INT_MAX);
            if (!n) {
                error = a + " needs " + range + ", not " + inQuotes(*v);
                return std::nullopt;
            }
            o.frames = static_cast<int>(*n);
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + inQuotes(a) + "; " + allOptions();
            return std::nullopt;
        } else {
            error = "unexpected argument " + inQuotes(a) + "; " + allOptions();
            return std::nullopt;
        }
    }
    // One thing to do at a time: a second would be silently dropped.
    std::vector<std::string> modes;
    if (o.scriptFile) modes.push_back("--script");
    if (o.screenshotFile) modes.push_back("--screenshot");
    if (o.contactSheetFile) modes.push_back("--contact-sheet");
    if (o.renderSoundsDir) modes.push_back("--render-sounds");
    if (o.listObjects) modes.push_back("--list-objects");
    if (o.economy) modes.push_back("--economy");
    if (modes.size() > 1) {
        error = modes[0] + " and " + modes[1] +
                " cannot be used together; choose one of --script, --screenshot, --contact-sheet, --render-sounds, --list-objects, --economy";
        return std::nullopt;
    }
    if (o.recordAudioFile && !o.scriptFile) {
        error = "--record-audio needs --script: it records what a script plays";
        return std::nullopt;
    }
    // A headless run with nothing to do would wait for ever.
    if (o.headless && modes.empty() && !o.help && !o.version) {
        error = "--headless needs something to do: one of --script, --screenshot, --contact-sheet, --list-objects";
        return std::nullopt;
    }
    // Scripts, screenshots and contact sheets never need a window.
    if (o.scriptFile || o.screenshotFile || o.contactSheetFile || o.renderSoundsDir || o.listObjects || o.economy)
        o.headless = true;
    return o;
}

// The raw string literal keeps the quotes in the JSON example unescaped. This text is separate
// from kOptionNames and from the branches of parseOptions, so a new option has to be added in all
// three.
std::string usage() {
    return R"(pimbo - look after your pet

usage: pimbo [options]     (an option's value may also follow it as --option=value)

  (no options)             play in a window
  --headless               run without a window or sound device
  --save-dir DIR           keep save files in DIR (default: $XDG_DATA_HOME/pimbo or ~/.local/share/pimbo)
  --seed N                 seed the random source
  --tuning FILE            override tuning values (JSON: {"component": {"field": value}})
  --script FILE            run an automation script headless (see docs/automation.md)
  --screenshot FILE        write a 540x960 PNG of a scene and exit
  --scene NAME             the scene for --screenshot (default: the first scene)
  --frames N               frames to run before the screenshot (default 1)
  --contact-sheet FILE     write one PNG with every sprite and its name
  --render-sounds DIR      write every sound clip and music loop to DIR as WAV files
  --record-audio FILE      with --script: write the game's mixed sound to FILE (16-bit stereo WAV)
  --list-objects           print every scene's named objects and button actions
  --economy                play rounds of every mini-game with ordinary players and print what a
                           round pays, food's share of a casual player's income and the days the
                           shop takes, one figure a line (see docs/economy.md; --seed, --tuning apply)
  --version                print the version
  --help                   print this help
  --quit-after-first-frame play until the first frame is shown, say so on stdout, then quit
                           (start-up timing)
  --language CODE          texts in that language (en, de, es, fr, pt_BR, tr), over the saved choice
                           and the system's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG)
)";
}

}  // namespace pimbo::app
