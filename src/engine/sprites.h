#pragma once
// The sprite registry: every SVG under assets/sprites, by file name without ".svg".
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace pimbo::engine {

struct Sprite {
    std::string name;
    std::filesystem::path path;
    Vec2 pixelSize;   // the SVG's own width and height
    float pixelsPerUnit = 100.0f;
    Vec2 worldSize() const { return pixelSize / pixelsPerUnit; }
};

class SpriteRegistry {
public:
    explicit SpriteRegistry(std::filesystem::path root);

    // The sprite of that name; nullptr (and one log line) when there is none.
    const Sprite* get(std::string_view name) const;
    bool has(std::string_view name) const;
    std::vector<std::string> names() const;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::map<std::string, std::filesystem::path, std::less<>> paths_;
    mutable std::map<std::string, std::unique_ptr<Sprite>, std::less<>> loaded_;
};

// Reads width and height from an SVG's root element; (0, 0) when they cannot be read.
Vec2 readSvgSize(const std::filesystem::path& path);

}  // namespace pimbo::engine
