/*
 * Builds the rooms from a JSON layout, side by side under the strip, with their items as child
 * sprites. The file is read on the first call and kept for the whole run, a failed read included,
 * so later calls build from the same data or add nothing.
 */
#include "scenes/rooms.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "platform/log.h"
#include "scenes/ui_builder.h"

namespace pimbo::scenes {

using namespace engine;

void buildRooms(Scene& scene, GameObject& strip) {
    static const nlohmann::json layout = [] {
        std::ifstream in(app::assetDir() + "/rig/rooms.json");
        // With exceptions off, a missing or broken file gives a discarded value instead of
        // throwing.
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) platform::log("the room layout could not be read");
        return j;
    }();
    if (layout.is_discarded() || !layout.contains("rooms")) return;
    float spacing = layout.value("roomSpacing", 7.0f);
    int index = 0;
    for (const auto& room : layout["rooms"]) {
        GameObject& roomObject = scene.create(room.value("name", "room"), &strip);
        roomObject.transform.position = {spacing * static_cast<float>(index++), 0, 0};
        for (const auto& item : room["items"]) {
            int order = item.value("order", 0);
            // Orders from 50 up move to the front range and keep their sequence: 53 becomes
            // kFrontOrder + 3.
            if (order >= 50) order = order - 50 + kFrontOrder;
            spriteObject(scene, item.value("object", ""), item.value("sprite", "transparent"),
                         {item.value("x", 0.0f), item.value("y", 0.0f), 0}, order, &roomObject);
        }
    }
}

}  // namespace pimbo::scenes
