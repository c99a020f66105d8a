#include "engine/sprites.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/log.h"

namespace pimbo::engine {

SpriteRegistry::SpriteRegistry(std::filesystem::path root) : root_(std::move(root)) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".svg") paths_[it->path().stem().string()] = it->path();
    }
}

const Sprite* SpriteRegistry::get(std::string_view name) const {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
    auto path = paths_.find(name);
    if (path == paths_.end()) {
        platform::log("missing sprite: " + std::string(name));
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

Vec2 readSvgSize(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string head(2048, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    auto open = head.find("<svg");
    if (open == std::string::npos) return {};
    auto close = head.find('>', open);
    std::string root = head.substr(open, close == std::string::npos ? std::string::npos : close - open);
    auto number = [&](const char* attr) -> float {
        std::regex re(std::string("[\\s]") + attr + "\\s*=\\s*\"([0-9.]+)");
        std::smatch m;
        return std::regex_search(root, m, re) ? std::stof(m[1].str()) : 0.0f;
    };
    Vec2 size{number("width"), number("height")};
    if (size.x <= 0 || size.y <= 0) {
        std::smatch m;
        std::regex vb("viewBox\\s*=\\s*\"\\s*[-0-9.]+[ ,]+[-0-9.]+[ ,]+([0-9.]+)[ ,]+([0-9.]+)");
        if (std::regex_search(root, m, vb)) size = {std::stof(m[1].str()), std::stof(m[2].str())};
    }
    return size;
}

}  // namespace pimbo::engine
