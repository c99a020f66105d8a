#include "app/options.h"

#include <stdexcept>

namespace pimbo::app {

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--list-objects") {
            o.listObjects = true;
        } else if (a == "--save-dir") {
            if (!(o.saveDir = value("a folder"))) return std::nullopt;
        } else if (a == "--tuning") {
            if (!(o.tuningFile = value("a file"))) return std::nullopt;
        } else if (a == "--script") {
            if (!(o.scriptFile = value("a file"))) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!(o.screenshotFile = value("a PNG file"))) return std::nullopt;
        } else if (a == "--contact-sheet") {
            if (!(o.contactSheetFile = value("a PNG file"))) return std::nullopt;
        } else if (a == "--render-sounds") {
            if (!(o.renderSoundsDir = value("a folder"))) return std::nullopt;
        } else if (a == "--scene") {
            if (!(o.scene = value("a scene name"))) return std::nullopt;
        } else if (a == "--seed" || a == "--frames") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            try {
                size_t used = 0;
                unsigned long long n = std::stoull(*v, &used);
                if (used != v->size()) throw std::invalid_argument(*v);
                if (a == "--seed") o.seed = n;
                else o.frames = static_cast<int>(n);
            } catch (const std::exception&) {
                error = a + " needs a whole number, not " + *v;
                return std::nullopt;
            }
        } else {
            error = "unknown option " + a + " (see --help)";
            return std::nullopt;
        }
    }
    // Scripts, screenshots and contact sheets never need a window.
    if (o.scriptFile || o.screenshotFile || o.contactSheetFile || o.renderSoundsDir || o.listObjects) o.headless = true;
    return o;
}

std::string usage() {
    return R"(pimbo - look after your pet

usage: pimbo [options]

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
  --list-objects           print every scene's named objects and button actions
  --version                print the version
  --help                   print this help
)";
}

}  // namespace pimbo::app
