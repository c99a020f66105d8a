#include "pet/pet_rig.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "platform/log.h"

namespace pimbo::pet {

using namespace engine;

namespace {

struct LayerDef {
    std::string name, sprite, parent;
    Vec2 pivot;
    int order;
};
struct RigDef {
    float canvas = 400, ppu = 100;
    float feetY = 392;  // the canvas row the feet stand on
    std::vector<LayerDef> layers;
};

// Read once per asset folder: every scene builds its pet from the same rig.
const RigDef& rigDef(const std::string& assetDir) {
    static std::map<std::string, RigDef> cache;
    if (auto it = cache.find(assetDir); it != cache.end()) return it->second;
    const RigDef& def = cache[assetDir] = [&] {
        RigDef d;
        std::ifstream in(assetDir + "/rig/pimbo.json");
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.contains("layers")) {
            platform::log("the pet rig could not be read");
            return d;
        }
        d.canvas = j.value("canvas", 400.0f);
        d.ppu = j.value("pixelsPerUnit", 100.0f);
        for (auto& l : j["layers"])
            d.layers.push_back({l.value("name", ""), l.value("sprite", "transparent"), l.value("parent", ""),
                                {l["pivot"][0].get<float>(), l["pivot"][1].get<float>()}, l.value("order", 0)});
        return d;
    }();
    return def;
}

}  // namespace

GameObject* PetRig::layer(const std::string& name) const {
    auto it = layers.find(name);
    return it == layers.end() ? nullptr : it->second;
}

SpriteRenderer* PetRig::sprite(const std::string& name) const {
    GameObject* o = layer(name);
    return o ? o->get<SpriteRenderer>() : nullptr;
}

PetRig buildPet(Scene& scene, Vec2 feet, float scale, int orderBase, GameObject* parent) {
    const RigDef& def = rigDef(scene.engine().services().assetDir);
    const auto& sprites = *scene.engine().services().sprites;
    PetRig rig;
    rig.root = &scene.create("pimborig", parent);
    rig.root->tag = "Player";
    // The root stands on the canvas point below the body's pivot: the feet.
    rig.root->transform.scale = {scale, scale, 1};
    rig.root->transform.position = {feet.x, feet.y, 0};
    const float root = def.canvas / 2;
    auto toLocal = [&](Vec2 canvasPoint, Vec2 parentPivot) {
        return Vec2{(canvasPoint.x - parentPivot.x) / def.ppu, (parentPivot.y - canvasPoint.y) / def.ppu};
    };
    const Vec2 rootPivot{root, def.feetY};
    // Parents come before children in the file only by luck; build in passes until all are placed.
    std::map<std::string, const LayerDef*> byName;
    for (auto& l : def.layers) byName[l.name] = &l;
    std::function<GameObject*(const LayerDef&)> build = [&](const LayerDef& l) -> GameObject* {
        if (auto* done = rig.layer(l.name)) return done;
        GameObject* parentObject = rig.root;
        Vec2 parentPivot = rootPivot;
        if (!l.parent.empty() && byName.count(l.parent)) {
            parentObject = build(*byName[l.parent]);
            parentPivot = byName[l.parent]->pivot;
        }
        GameObject& o = scene.create(l.name, parentObject);
        Vec2 p = toLocal(l.pivot, parentPivot);
        o.transform.position = {p.x, p.y, 0};
        auto& sr = o.add<SpriteRenderer>(sprites.get(l.sprite), orderBase + l.order);
        sr.pivot = {l.pivot.x / def.canvas, 1.0f - l.pivot.y / def.canvas};
        sr.size = {def.canvas / def.ppu, def.canvas / def.ppu};
        rig.layers[l.name] = &o;
        return &o;
    };
    for (auto& l : def.layers) build(l);
    // Authored clean and empty-mouthed: the marks show when the pet gets dirty, and the held food is
    // a picture of its own size, centred on the mouth, given when the pet eats.
    for (const char* mark : kDirtMarks)
        if (auto* o = rig.layer(mark)) o->setActive(false);
    if (auto* food = rig.sprite("foodSprite")) {
        food->sprite = nullptr;
        food->size = {};
        food->pivot = {0.5f, 0.5f};
    }
    return rig;
}

}  // namespace pimbo::pet
