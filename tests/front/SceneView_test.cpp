#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "front/Canvas.h"
#include "front/SceneView.h"
#include "QuietLog.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

class SceneViewTest : public ::testing::Test {
protected:
    MeshRenderer* shape(const char* name, PrimitiveShape s, const char* texture = "") {
        GameObject* o = engine.createObject(name);
        auto* r = o->addComponent<MeshRenderer>();
        r->shape = s;
        r->mainTexture = texture;
        return r;
    }
    Camera* camera(const char* name, float depth) {
        auto* c = engine.createObject(name)->addComponent<Camera>();
        c->depth = depth;
        return c;
    }

    pbtest::QuietLog quiet;
    Engine engine;
    front::SceneView view;
};

TEST_F(SceneViewTest, BatchesVisibleRenderersByShapeAndTexture) {
    camera("Eye", 0);
    shape("A", PrimitiveShape::Box);
    shape("B", PrimitiveShape::Box);
    shape("C", PrimitiveShape::Box, "checker");
    shape("D", PrimitiveShape::Sphere);
    shape("Hidden", PrimitiveShape::Sphere)->visible = false;
    shape("Off", PrimitiveShape::Box)->setEnabled(false);
    engine.createObject("Inactive")->addComponent<MeshRenderer>()->gameObject()->setActive(false);
    front::gatherScene(engine, 1280, 720, view);
    ASSERT_EQ(view.batches.size(), 3u);
    EXPECT_EQ(view.batches[0].instances.size(), 2u);
    EXPECT_EQ(view.batches[1].texture, "checker");
    EXPECT_EQ(view.batches[2].shape, PrimitiveShape::Sphere);
    EXPECT_EQ(view.instanceCount(), 4u);
    // Frame after frame the batches are refilled, not added to.
    front::gatherScene(engine, 1280, 720, view);
    EXPECT_EQ(view.instanceCount(), 4u);
}

TEST_F(SceneViewTest, NothingIsGatheredWithoutACamera) {
    shape("A", PrimitiveShape::Box);
    front::gatherScene(engine, 1280, 720, view);
    EXPECT_FALSE(view.hasCamera);
    EXPECT_EQ(view.instanceCount(), 0u);
}

TEST_F(SceneViewTest, TheCameraSeesAheadWithRightOnTheRight) {
    Camera* cam = camera("Eye", 0);
    cam->transform().setPosition(Vec3(0, 0, -5));
    front::gatherScene(engine, 1280, 720, view);
    ASSERT_TRUE(view.hasCamera);
    auto toScreen = [&](Vec3 p) {
        glm::vec4 clip = view.projection * view.view * glm::vec4(p, 1);
        return Vec3(clip) / clip.w;
    };
    Vec3 ahead = toScreen(Vec3(0, 0, 0));
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(toScreen(Vec3(1, 0, 0)).x, 0) << "world +X shows on the right";
    EXPECT_GT(toScreen(Vec3(0, 1, 0)).y, 0) << "world +Y shows at the top";
    glm::vec4 behind = view.projection * view.view * glm::vec4(0, 0, -10, 1);
    EXPECT_LT(behind.w, 0) << "behind the camera is not seen";
    // A yaw of 90 degrees looks along +X.
    cam->transform().setEulerAngles(Vec3(0, 90, 0));
    cam->transform().setPosition(Vec3(0, 0, 0));
    front::gatherScene(engine, 1280, 720, view);
    EXPECT_NEAR(toScreen(Vec3(5, 0, 0)).x, 0, 1e-5);
    EXPECT_GT((view.projection * view.view * glm::vec4(5, 0, 0, 1)).w, 0);
}

TEST_F(SceneViewTest, TheFirstDirectionalLightShadesAndPointLightsAdd) {
    camera("Eye", 0);
    front::gatherScene(engine, 1280, 720, view);
    EXPECT_FALSE(view.shadows) << "the stand-in light casts no shadows";
    EXPECT_LT(view.lightDirection.y, 0) << "the stand-in light comes from above";

    auto* sun = engine.createObject("Sun")->addComponent<Light>();
    sun->transform().setEulerAngles(Vec3(90, 0, 0));  // straight down
    sun->color = Color{1, 0.5f, 0, 1};
    sun->intensity = 2;
    auto* second = engine.createObject("Second sun")->addComponent<Light>();
    second->intensity = 5;
    auto* lamp = engine.createObject("Lamp")->addComponent<Light>();
    lamp->type = LightType::Point;
    lamp->range = 3;
    front::gatherScene(engine, 1280, 720, view);
    EXPECT_NEAR(view.lightDirection.y, -1, 1e-5);
    EXPECT_EQ(view.lightColor, Vec3(2, 1, 0));
    EXPECT_TRUE(view.shadows);
    ASSERT_EQ(view.pointLights.size(), 1u);
    EXPECT_EQ(view.pointLights[0].range, 3);
}

TEST(Canvas, FitsTheReferenceScreenEvenlyAndCentred) {
    const struct {
        float w, h, scale, x, y;
    } cases[] = {
        {1280, 720, 1, 0, 0}, {2560, 1440, 2, 0, 0}, {1280, 1024, 1, 0, 152}, {1920, 720, 1, 320, 0}, {640, 360, 0.5f, 0, 0},
    };
    for (const auto& c : cases) {
        front::Canvas canvas = front::Canvas::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(canvas.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(canvas.offset, Vec2(c.x, c.y)) << c.w << "x" << c.h;
        Vec2 p(123, 456);
        EXPECT_NEAR(glm::length(canvas.toReference(canvas.toWindow(p)) - p), 0, 1e-3);
    }
}

}  // namespace
