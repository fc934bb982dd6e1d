/*
 * Checks that a camera turns world points into screen points and that the right camera is picked
 * to draw, that cameras and lights refuse unusable settings, and that a light's fields arrive from
 * scene text. The projection, choice and loading tests each build their own Engine, while the
 * validation tests use bare components that belong to no object. No state passes between tests,
 * but within one the later expectations rest on the earlier changes.
 */
#include "engine/render/Camera.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/scene/PrefabLibrary.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneFile.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

// A camera at (0, 1, 0) looking along +z, then turned to look along +x: points project where the
// drawn view shows them.
TEST(Camera, WorldPointsProjectOntoTheReferenceScreen) {
    pbtest::QuietLog quiet;
    Engine engine;
    auto* cam = engine.createObject("Camera")->addComponent<Camera>();
    cam->fieldOfView = 90;  // tan(45°) = 1: a point as far up as ahead sits at the top edge
    // The camera stands 1 up, so heights count from there, on a 1280 by 720 screen whose y runs
    // downwards. The point (0, -4, 10) is 5 below and 10 ahead, a ratio of -0.5, and lands at 360
    // + 0.5 * 360 = 540.
    cam->transform().setPosition(Vec3(0, 1, 0));
    struct Case {
        const char* what;
        Vec3 world;
        std::optional<Vec2> screen;
    } cases[] = {
        {"straight ahead", {0, 1, 10}, Vec2(640, 360)},
        {"at the top edge", {0, 11, 10}, Vec2(640, 0)},
        {"half way down", {0, -4, 10}, Vec2(640, 540)},
        {"right: half as far as ahead, over the 16:9 aspect", {5, 1, 10}, Vec2(640 + 640 * 0.5f * 9 / 16, 360)},
        {"behind", {0, 1, -3}, std::nullopt},
        {"nearer than the near plane", {0, 1, 0.1f}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto p = cam->worldToScreen(c.world);
        // Ends the test on a mismatch, so that below a value in p also means there is one in
        // c.screen to compare with.
        ASSERT_EQ(p.has_value(), c.screen.has_value()) << c.what;
        if (p) {
            EXPECT_NEAR(p->x, c.screen->x, 0.01) << c.what;
            EXPECT_NEAR(p->y, c.screen->y, 0.01) << c.what;
        }
    }
    cam->transform().setEulerAngles(Vec3(0, 90, 0));  // now looking along +x
    auto p = cam->worldToScreen(Vec3(10, 1, 0));
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, 640, 0.01);
    // This point was straight ahead before the turn; its depth along the view is now 0, short of
    // the near plane.
    EXPECT_FALSE(cam->worldToScreen(Vec3(0, 1, 10)).has_value()) << "now to its side: not in front of it";
}

TEST(Camera, TheEnabledCameraOfTheHighestDepthDraws) {
    pbtest::QuietLog quiet;
    Engine engine;
    EXPECT_EQ(Camera::current(engine), nullptr);
    auto make = [&](const char* name, float depth) {
        auto* c = engine.createObject(name)->addComponent<Camera>();
        c->depth = depth;
        return c;
    };
    Camera* low = make("Low", -1);
    EXPECT_EQ(Camera::current(engine), low);
    Camera* high = make("High", 2);
    Camera* tie = make("Tie", 2);
    EXPECT_EQ(Camera::current(engine), high) << "on a tie the first created";
    high->setEnabled(false);
    EXPECT_EQ(Camera::current(engine), tie);
    tie->gameObject()->setActive(false);
    EXPECT_EQ(Camera::current(engine), low) << "an inactive object's camera does not draw";
    low->setEnabled(false);
    EXPECT_EQ(Camera::current(engine), nullptr);
}

TEST(Camera, ValidatesItsProjection) {
    const struct {
        float fov, nearClip, farClip;
        bool ok;
    } cases[] = {
        {60, 0.3f, 1000, true}, {0, 0.3f, 1000, false}, {180, 0.3f, 1000, false},    {60, 0, 1000, false},
        {60, 5, 5, false},      {60, 5, 1, false},      {60, 0.3f, INFINITY, false}, {NAN, 0.3f, 1000, false},
    };
    // The bounds themselves are refused: a field of view of 0 or 180, a near plane at 0 and a far
    // plane equal to the near one. An empty message means valid.
    for (const auto& c : cases) {
        Camera cam;
        cam.fieldOfView = c.fov;
        cam.nearClip = c.nearClip;
        cam.farClip = c.farClip;
        EXPECT_EQ(cam.validateLoaded().empty(), c.ok) << c.fov << " " << c.nearClip << " " << c.farClip;
    }
}

TEST(Light, ValidatesIntensityAndRange) {
    const struct {
        float intensity, range;
        bool ok;
    } cases[] = {{1, 10, true}, {0, 10, true}, {-1, 10, false}, {1, 0, false}, {NAN, 10, false}, {1, NAN, false}};
    // An intensity of 0 passes, but a range of 0 does not.
    for (const auto& c : cases) {
        Light light;
        light.intensity = c.intensity;
        light.range = c.range;
        EXPECT_EQ(light.validateLoaded().empty(), c.ok) << c.intensity << " " << c.range;
    }
}

TEST(Light, ASceneFileSetsEveryField) {
    pbtest::QuietLog quiet;
    Engine engine;
    PrefabLibrary prefabs(::testing::TempDir());
    std::string error;
    auto scene = parseSceneText(R"({"objects": [{"name": "Lamp", "components": [{"type": "Light",
        "lightType": "Point", "color": "#ff8000", "intensity": 2, "range": 4, "shadows": false}]}]})",
                                "lamp.json", prefabs, error);
    ASSERT_TRUE(scene) << error;
    engine.beginBuild();
    ASSERT_TRUE(buildScene(engine, *scene, prefabs, error)) << error;
    engine.finishBuild();
    auto* light = engine.findObjectOfType<Light>();
    ASSERT_NE(light, nullptr);
    // The component's "type" key already names Light, so the kind of light comes from "lightType".
    EXPECT_EQ(light->type, LightType::Point);
    // Hex 80 is 128 of 255, so green reads about 0.502.
    EXPECT_FLOAT_EQ(light->color.g, 128.0f / 255);
    EXPECT_EQ(light->intensity, 2);
    EXPECT_EQ(light->range, 4);
    EXPECT_FALSE(light->shadows);
}

}  // namespace
