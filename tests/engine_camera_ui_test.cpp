// The main camera's screen-to-world conversion (10 units tall on 540 x 960: 96 px a unit) and back,
// and where screen UI lands in the 1080 x 1920 reference space.
#include <gtest/gtest.h>

#include <string>

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

// Builds cameras and small UI scenes and compares the converted coordinates with hand-worked
// numbers. The camera tests need no scene: a default Camera turns pixels into world units and
// back. The reference-space test checks the step that UI and screen share, a factor of two with y
// flipped. The placement tests load a fresh game, let the scene callback fill in object pointers,
// and only then ask where an element landed. Table rows feed the parameterised tests, so a new
// case is usually one more row.
TEST(Camera, TenUnitsTallIs96PixelsAUnit) {
    Camera c;
    EXPECT_FLOAT_EQ(c.pixelsPerUnit(), 96.0f);
}

// The camera position, a pixel and the world x and y it must map to. The name becomes part of the
// test's name, so it must be unique and free of spaces.
struct ScreenPoint {
    std::string name;
    Vec3 cameraAt;
    Vec2 screen;
    Vec2 world;
};

class ScreenToWorld : public ::testing::TestWithParam<ScreenPoint> {};

// The pixel's offset from the screen centre is divided by 96, y is negated and the camera position
// added. For oneUnitUpRight, (366 - 270) / 96 = 1 and (480 - 384) / 96 = 1. For secondRoomTopLeft,
// 7 - 270 / 96 = 4.1875.
TEST_P(ScreenToWorld, CornersAndCentreMapBothWays) {
    const ScreenPoint& p = GetParam();
    Camera c;
    c.position = p.cameraAt;
    Vec3 w = c.screenToWorld(p.screen, 10.0f);
    EXPECT_NEAR(w.x, p.world.x, 1e-5);
    EXPECT_NEAR(w.y, p.world.y, 1e-5);
    // The second argument is a distance in front of the camera, not a world z: -10 + 10 lands on
    // the z = 0 plane.
    EXPECT_NEAR(w.z, p.cameraAt.z + 10.0f, 1e-6);
    Vec2 back = c.worldToScreen({p.world.x, p.world.y, 3.0f});  // depth does not matter to an orthographic camera
    // The tolerance is looser here because these are pixels: 1e-5 units is about 1e-3 px.
    EXPECT_NEAR(back.x, p.screen.x, 1e-3);
    EXPECT_NEAR(back.y, p.screen.y, 1e-3);
}

// 540 px wide is 5.625 units; 960 px tall is 10. Screen y grows down, world y up.
INSTANTIATE_TEST_SUITE_P(
    Points, ScreenToWorld,
    ::testing::Values(ScreenPoint{"centre", {0, 0, -10}, {270, 480}, {0, 0}},
                      ScreenPoint{"topLeft", {0, 0, -10}, {0, 0}, {-2.8125f, 5}},
                      ScreenPoint{"topRight", {0, 0, -10}, {540, 0}, {2.8125f, 5}},
                      ScreenPoint{"bottomLeft", {0, 0, -10}, {0, 960}, {-2.8125f, -5}},
                      ScreenPoint{"bottomRight", {0, 0, -10}, {540, 960}, {2.8125f, -5}},
                      ScreenPoint{"oneUnitUpRight", {0, 0, -10}, {366, 384}, {1, 1}},
                      ScreenPoint{"thirdRoomCentre", {14, 0, -10}, {270, 480}, {14, 0}},
                      ScreenPoint{"secondRoomTopLeft", {7, 0, -10}, {0, 0}, {4.1875f, 5}}),
    [](const auto& i) { return i.param.name; });

TEST(Camera, DistanceSetsTheDepthOfThePoint) {
    Camera c;
    // No position is set, so this also fixes the default camera at z = -10; a distance of 25 then
    // gives 15.
    EXPECT_FLOAT_EQ(c.screenToWorld({10, 10}, 0.0f).z, -10.0f);
    EXPECT_FLOAT_EQ(c.screenToWorld({10, 10}, 25.0f).z, 15.0f);
    EXPECT_EQ(c.screenToWorld({10, 10}, 0.0f).xy(), c.screenToWorld({10, 10}, 25.0f).xy());
}

// Screen x is half of reference x, and screen y is 960 minus half of reference y. Going back,
// (270, 700) gives 2 * 270 = 540 and 2 * (960 - 700) = 520.
TEST(ReferenceSpace, MapsToTheScreenWithYFlipped) {
    EXPECT_EQ(referenceToScreen({0, 0}), (Vec2{0, 960}));
    EXPECT_EQ(referenceToScreen({1080, 1920}), (Vec2{540, 0}));
    EXPECT_EQ(referenceToScreen({540, 960}), (Vec2{270, 480}));
    EXPECT_EQ(screenToReference({270, 700}), (Vec2{540, 520}));
}

struct Placement {
    std::string name;
    RectTransform rect;
    Rect expected;  // in the reference space, lower-left corner and size
};

// Sets the anchors, pivot, offset and size together, so a case does not depend on their defaults.
RectTransform rt(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchored, Vec2 size) {
    RectTransform r;
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = anchored;
    r.sizeDelta = size;
    return r;
}

class UiPlacementCase : public ::testing::TestWithParam<Placement> {};

// Size is the anchor span times the parent's size plus sizeDelta. The pivot sits at its fraction
// of that span plus the offset, and the lower-left corner is the pivot minus its fraction of the
// size.
TEST_P(UiPlacementCase, LandsWhereAnchorsPivotAndOffsetPutIt) {
    const Placement& p = GetParam();
    testing::TestGame t;
    GameObject* element = nullptr;
    t.load("s", [&](Scene& s) {
        // Anchors from 0 to 1 with no size change make the canvas fill 1080 x 1920, so the
        // element's expected rectangle can be written directly in reference coordinates.
        RectTransform full = rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        GameObject& canvas = s.createUI("canvas", nullptr, full);
        canvas.add<Canvas>();
        element = &s.createUI("element", &canvas, p.rect);
    });
    Rect r = placeUi(*element).rect;
    EXPECT_FLOAT_EQ(r.x, p.expected.x);
    EXPECT_FLOAT_EQ(r.y, p.expected.y);
    EXPECT_FLOAT_EQ(r.w, p.expected.w);
    EXPECT_FLOAT_EQ(r.h, p.expected.h);
    // This centre is in screen pixels while the table is in reference units, hence the conversion
    // of the expected one.
    Vec2 c = uiScreenCenter(*element);
    Vec2 expectedCentre = referenceToScreen(p.expected.center());
    EXPECT_NEAR(c.x, expectedCentre.x, 1e-3);
    EXPECT_NEAR(c.y, expectedCentre.y, 1e-3);
    EXPECT_TRUE(uiContains(*element, p.expected.center()));
    // One unit left of the left edge must already be outside.
    EXPECT_FALSE(uiContains(*element, {p.expected.x - 1, p.expected.y}));
}

// In topRightPivotAtCorner the pivot is at (1080 - 20, 1920 - 30) = (1060, 1890); taking off the
// full 300 x 150 gives (760, 1740). In stretchedWithInset, 1080 - 100 = 980 wide about the centre
// leaves 50 on either side.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiPlacementCase,
    ::testing::Values(
        Placement{"centred", rt({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}), {440, 910, 200, 100}},
        Placement{"bottomCentreRaised", rt({0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 700}, {1000, 100}),
                  {40, 650, 1000, 100}},
        Placement{"topRightPivotAtCorner", rt({1, 1}, {1, 1}, {1, 1}, {-20, -30}, {300, 150}), {760, 1740, 300, 150}},
        Placement{"lowerLeftPivot", rt({0, 0}, {0, 0}, {0, 0}, {50, 60}, {100, 100}), {50, 60, 100, 100}},
        Placement{"slidOffToTheLeft", rt({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-500, 0}, {1080, 1920}),
                  {-500, 0, 1080, 1920}},
        Placement{"stretchedWithInset", rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}), {50, 100, 980, 1720}},
        Placement{"stretchedAcrossTheTopBand", rt({0, 0.9f}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}), {0, 1728, 1080, 192}}),
    [](const auto& i) { return i.param.name; });

TEST(UiPlacement, ChildIsPlacedInItsParentsRectangle) {
    testing::TestGame t;
    GameObject* child = nullptr;
    GameObject* panel = nullptr;
    t.load("s", [&](Scene& s) {
        GameObject& canvas = s.createUI("canvas", nullptr, rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}));
        canvas.add<Canvas>();
        panel = &s.createUI("panel", &canvas, rt({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 0}, {400, 400}));
        child = &s.createUI("child", panel, rt({1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 50}));
    });
    // The panel spans 940..1340 x 760..1160; the child sits in its lower-right corner, 10 px in.
    EXPECT_FLOAT_EQ(placeUi(*child).rect.x, 1280);
    EXPECT_FLOAT_EQ(placeUi(*child).rect.y, 770);
    // A scaled parent scales its child about the parent's pivot.
    panel->transform.scale = {0.5f, 0.5f, 1};
    // Placed again because the scale has changed since the calls above. The corner goes through
    // toReference to pick up the parent's scale, giving x = 1210 and y = 865.
    UiPlacement p = placeUi(*child);
    Vec2 lowerLeft = p.toReference.apply({p.rect.x, p.rect.y});
    EXPECT_NEAR(lowerLeft.x, 1140 + (1280 - 1140) * 0.5f, 1e-3);
    EXPECT_NEAR(lowerLeft.y, 960 + (770 - 960) * 0.5f, 1e-3);
}

}  // namespace
}  // namespace pimbo
