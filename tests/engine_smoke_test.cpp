/*
 * Adds a counter to a scene while it loads, steps nine frames and expects ten updates, so loading
 * itself must account for one.
 */
#include <gtest/gtest.h>

#include "engine/component.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

class counter : public Component {
public:
    int updates = 0;
    void update() override { ++updates; }
};

TEST(EngineSmoke, SceneStartsAndUpdatesItsComponents) {
    testing::TestGame t;
    counter* c = nullptr;
    t.load("s", [&](Scene& s) { c = &s.create("o").add<counter>(); });
    t.frames(9);
    EXPECT_EQ(c->updates, 10);
}

}  // namespace
}  // namespace pimbo
