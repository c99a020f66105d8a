#pragma once
#include <string>

namespace pimbo::engine {
class SpriteRegistry;
}

namespace pimbo::app {

// One PNG with every sprite and its name, for reviewing the art at a glance.
bool writeContactSheet(const engine::SpriteRegistry& sprites, const std::string& file);

}  // namespace pimbo::app
