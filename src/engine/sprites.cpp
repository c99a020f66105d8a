/*
 * Indexes the .svg files under a root folder once, at construction, and makes a Sprite the first
 * time its name is asked for. get() looks in the cache of earlier answers, then in the path index,
 * and reads the start of the file for the picture's size. Sprites are held by unique_ptr, so a
 * pointer handed out stays good while the registry lives, however much the cache grows.
 */
#include "engine/sprites.h"

#include <fstream>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/log.h"

namespace pimbo::engine {

SpriteRegistry::SpriteRegistry(std::filesystem::path root) : root_(std::move(root)) {
    std::error_code ec;
    // With an error code instead of exceptions, a root that cannot be opened leaves the index
    // empty, and an error midway ends the scan with what was found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The key is the bare file name without its folder, so of two files with the same name in
        // different folders the one visited later wins.
        if (it->is_regular_file() && it->path().extension() == ".svg") paths_[it->path().stem().string()] = it->path();
    }
}

const Sprite* SpriteRegistry::get(std::string_view name) const {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
    auto path = paths_.find(name);
    if (path == paths_.end()) {
        platform::log("missing sprite: " + std::string(name));
        // The null entry makes the next get() of this name return at the cache lookup, without a
        // second log line.
        loaded_.emplace(std::string(name), nullptr);
        return nullptr;
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->name = std::string(name);
    sprite->path = path->second;
    sprite->pixelSize = readSvgSize(path->second);
    const Sprite* raw = sprite.get();
    loaded_.emplace(std::string(name), std::move(sprite));
    return raw;
}

bool SpriteRegistry::has(std::string_view name) const { return paths_.count(std::string(name)) > 0; }

std::vector<std::string> SpriteRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [name, path] : paths_) out.push_back(name);
    return out;
}

namespace {
// The number in attr="..." of an SVG root element, or 0; `attr` must be preceded by a space.
float attributeNumber(const std::string& root, std::string_view attr) {
    for (size_t at = root.find(attr); at != std::string::npos; at = root.find(attr, at + 1)) {
        // Skips longer names that end the same way: in stroke-width="2" the match for width
        // follows a hyphen, not a space.
        if (at == 0 || !std::isspace(static_cast<unsigned char>(root[at - 1]))) continue;
        size_t eq = root.find_first_not_of(" \t\r\n", at + attr.size());
        if (eq == std::string::npos || root[eq] != '=') continue;
        size_t quote = root.find_first_of("\"'", eq);
        if (quote == std::string::npos) return 0;
        // strtof stops at the first character that is not part of the number, so "64px" gives 64.
        return std::strtof(root.c_str() + quote + 1, nullptr);
    }
    return 0;
}
}  // namespace

// Looks at the first 2048 bytes only. A file that cannot be opened yields no bytes, and so (0, 0),
// as does a root element that starts later than that.
Vec2 readSvgSize(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string head(2048, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    auto open = head.find("<svg");
    if (open == std::string::npos) return {};
    auto close = head.find('>', open);
    std::string root = head.substr(open, close == std::string::npos ? std::string::npos : close - open);
    Vec2 size{attributeNumber(root, "width"), attributeNumber(root, "height")};
    if (size.x <= 0 || size.y <= 0) {
        // No size given: the view box's width and height.
        size_t vb = root.find("viewBox");
        if (vb != std::string::npos) {
            size_t quote = root.find_first_of("\"'", vb);
            if (quote != std::string::npos) {
                const char* p = root.c_str() + quote + 1;
                char* end = nullptr;
                float v[4] = {0, 0, 0, 0};
                // "0 0 64 32" fills v with 0, 0, 64, 32 and gives the size (64, 32). Where no
                // number is left, strtof returns 0 and does not advance.
                for (float& x : v) {
                    while (*p == ',' || *p == ' ') ++p;
                    x = std::strtof(p, &end);
                    p = end;
                }
                size = {v[2], v[3]};
            }
        }
    }
    return size;
}

}  // namespace pimbo::engine
