/*
 * Turns the JSON room layout into a row of room objects with their sprites as children, so an
 * item's x and y are relative to its room and moving the strip moves them all. The parsed layout
 * is shared by later calls, while the objects are created anew on each call.
 */
#include "home/rooms.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "platform/log.h"
#include "engine/ui_builder.h"

namespace pimbo::home {

using namespace engine;

void buildRooms(Scene& scene, GameObject& strip) {
    // Read once per asset folder.
    static std::map<std::string, nlohmann::json> cache;
    const std::string& assetDir = scene.engine().services().assetDir;
    auto found = cache.find(assetDir);
    if (found == cache.end()) {
        std::ifstream in(assetDir + "/rig/rooms.json");
        // Parsing without exceptions yields a discarded value on bad or absent input. That value
        // is cached too, so a failed read is logged once and not retried.
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) platform::log("the room layout could not be read");
        found = cache.emplace(assetDir, std::move(j)).first;
    }
    const nlohmann::json& layout = found->second;
    if (layout.is_discarded() || !layout.contains("rooms")) return;
    float spacing = layout.value("roomSpacing", 7.0f);
    int index = 0;
    for (const auto& room : layout["rooms"]) {
        GameObject& roomObject = scene.create(room.value("name", "room"), &strip);
        roomObject.transform.position = {spacing * static_cast<float>(index++), 0, 0};
        for (const auto& item : room["items"]) {
            int order = item.value("order", 0);
            // Order 49 stays behind the pet, while 50 becomes 250 and 52 becomes 252, keeping the
            // front items' order among themselves.
            if (order >= 50) order = order - 50 + kFrontOrder;
            GameObject& o = spriteObject(scene, item.value("object", ""), item.value("sprite", "transparent"),
                                         {item.value("x", 0.0f), item.value("y", 0.0f), 0}, order, &roomObject);
            // The night's pictures stay hidden until the home shows them.
            if (item.value("night", false)) o.setActive(false);
        }
    }
}

}  // namespace pimbo::home
