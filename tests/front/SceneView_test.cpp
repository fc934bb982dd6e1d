/*
 * Checks what gatherScene puts into a SceneView: batches of instances and shadow casters, camera
 * matrices, lights, and the count of culled shapes. Tests build a small scene through the fixture,
 * gather it at 1280 by 720 and read the view, often changing the scene or the quality and
 * gathering again into the same one. The clip volume and the Canvas fit are tested as plain
 * arithmetic, with tables of worked cases.
 */
#include "front/SceneView.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "front/Canvas.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

using namespace pb;

namespace {

class SceneViewTest : public ::testing::Test {
protected:
    // Returns the renderer so that a test can go on to move, hide or disable the shape. Without a
    // texture name, shapes of one kind can share a batch.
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
    // Reused for every gather within a test, so anything left over from an earlier call would show
    // up in the counts.
    front::SceneView view;
};

// Of seven renderers four are drawn: A and B share a batch, C's texture gives it its own, and D is
// another shape. The other three are left out in three different ways: the visible flag, a
// disabled component and an inactive object.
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
    // Dividing by w gives normalised coordinates, in which the visible range is -1 to 1 on each
    // axis. The view is captured by reference, so the lambda follows the second gather below too.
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
    // Checked on w, undivided: dividing by a negative w flips the signs and could make a point
    // behind the camera look as if it were in view.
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
    // Would change the colour checked below if directional lights were summed or the last one won.
    auto* second = engine.createObject("Second sun")->addComponent<Light>();
    second->intensity = 5;
    auto* lamp = engine.createObject("Lamp")->addComponent<Light>();
    lamp->type = LightType::Point;
    lamp->range = 3;
    front::gatherScene(engine, 1280, 720, view);
    // Lights shine along their forward axis, which a pitch of 90 degrees turns from +Z to straight
    // down.
    EXPECT_NEAR(view.lightDirection.y, -1, 1e-5);
    // Colour times intensity: (1, 0.5, 0) by 2. Components may exceed 1.
    EXPECT_EQ(view.lightColor, Vec3(2, 1, 0));
    EXPECT_TRUE(view.shadows);
    ASSERT_EQ(view.pointLights.size(), 1u);
    EXPECT_EQ(view.pointLights[0].range, 3);
}

TEST(SceneViewCulling, SpheresAgainstTheClipVolume) {
    // A camera at the origin looking down -Z (OpenGL's eye), 90 degrees across, clipping at 1 and 100.
    const glm::mat4 m = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);
    const struct {
        Vec3 centre;
        float radius;
        bool inView;
    } cases[] = {
        {{0, 0, -10}, 1, true},     {{0, 0, 10}, 1, false},       // ahead; behind
        {{0, 0, 10}, 11.5f, true},  {{0, 0, -0.5f}, 0.6f, true},  // behind but reaching past the near plane
        {{12, 0, -10}, 1, false},   {{12, 0, -10}, 1.5f, true},   // beside the view; touching its edge
        {{0, -12, -10}, 1, false},  {{0, 0, -102}, 1, false},     // below; beyond the far plane
        {{0, 0, -100.5f}, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(front::ClipPlanes(m).reaches(c.centre, c.radius), c.inView)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;
}

TEST_F(SceneViewTest, ShapesOutOfSightAreLeftOutButStillCastShadowsIntoIt) {
    camera("Eye", 0);  // at the origin, looking along +Z
    auto* sun = engine.createObject("Sun")->addComponent<Light>();
    // Light travels down and ahead, 0.87 down for each 0.5 forward. From (0, 8, -2) it reaches
    // height 0 about 4.6 further on, at z 2.6, in front of the camera. From the small box at z -10
    // it is already 17 below the eye on reaching z 0, and stays under the view.
    sun->transform().setEulerAngles(Vec3(60, 0, 0));
    engine.module<Quality>().setQualityLevel(4);  // shadows 70 m ahead
    shape("Ahead", PrimitiveShape::Box)->transform().setPosition(Vec3(0, 0, 10));
    shape("Behind", PrimitiveShape::Box)->transform().setPosition(Vec3(0, 0, -10));
    // Behind the camera and up towards the sun: its shadow falls ahead, into the view.
    shape("Over the shoulder", PrimitiveShape::Sphere)->transform().setPosition(Vec3(0, 8, -2));
    shape("Far away", PrimitiveShape::Box)->transform().setPosition(Vec3(0, 0, 2000));  // past the far plane
    auto* big = shape("Big behind", PrimitiveShape::Box);
    big->transform().setPosition(Vec3(0, 0, -10));
    // The sphere around this box has a radius of about 15, so from z -10 it reaches some 5 ahead
    // of the eye.
    big->transform().setLocalScale(Vec3(30, 1, 1));  // wide enough to reach into the view's sides
    front::gatherScene(engine, 1280, 720, view);
    ASSERT_TRUE(view.castShadows);
    // Sums over batches, since one shape may be spread over several, and counts either the drawn
    // instances or the shadow casters.
    auto count = [&](PrimitiveShape s, bool casters) {
        size_t n = 0;
        for (const front::Batch& b : view.batches)
            if (b.shape == s) n += casters ? b.casters.size() : b.instances.size();
        return n;
    };
    EXPECT_EQ(count(PrimitiveShape::Box, false), 2u) << "ahead, and the wide one reaching round the camera";
    EXPECT_EQ(count(PrimitiveShape::Sphere, false), 0u);
    EXPECT_EQ(count(PrimitiveShape::Sphere, true), 1u) << "its shadow lands in view";
    EXPECT_EQ(count(PrimitiveShape::Box, true), 2u) << "the small box behind casts nowhere the camera sees";
    // Culled means in neither list. Of the five shapes two are drawn and the sphere only casts,
    // which leaves two.
    EXPECT_EQ(view.culled, 2u) << "the small box behind and the far one: in neither pass";

    engine.module<Quality>().setQualityLevel(1);  // no shadows: nothing is gathered for them
    front::gatherScene(engine, 1280, 720, view);
    EXPECT_FALSE(view.castShadows);
    EXPECT_EQ(view.casterCount(), 0u);
    EXPECT_EQ(view.instanceCount(), 2u);
    // With no shadow pass the sphere has no use either and joins the two culled before: 2 drawn
    // and 3 culled make up the five.
    EXPECT_EQ(view.culled, 3u);
}

TEST_F(SceneViewTest, RoundShapesFarAwayUseTheCoarseMeshByTheDetailBias) {
    camera("Eye", 0);  // 60 degrees high: a ball 1 across spans a ninth of the half height at 8 m
    shape("Near ball", PrimitiveShape::Sphere)->transform().setPosition(Vec3(0, 0, 8));
    shape("Far ball", PrimitiveShape::Sphere)->transform().setPosition(Vec3(0, 0, 40));
    shape("Far box", PrimitiveShape::Box)->transform().setPosition(Vec3(0, 0, 40));
    // One entry per instance, sorted, so the result does not depend on the order of the batches.
    auto details = [&](PrimitiveShape s) {
        std::vector<int> d;
        for (const front::Batch& b : view.batches)
            for (size_t i = 0; i < b.instances.size(); ++i)
                if (b.shape == s) d.push_back(b.detail);
        std::sort(d.begin(), d.end());
        return d;
    };
    const struct {
        float bias;
        // Expected details in ascending order, 0 being the finer mesh. The balls' radii span about
        // 0.108 and 0.022 of the half height at 8 m and 40 m. A bias of 0.3 makes the near one
        // count as 0.032, and it turns coarse; a bias of 5 lifts the far one to 0.108, and it
        // stays fine.
        std::vector<int> spheres;
    } cases[] = {{1, {0, 1}}, {0.3f, {1, 1}}, {5, {0, 0}}};
    for (const auto& c : cases) {
        engine.module<Quality>().setLodBias(c.bias);
        front::gatherScene(engine, 1280, 720, view);
        EXPECT_EQ(details(PrimitiveShape::Sphere), c.spheres) << "bias " << c.bias;
        EXPECT_EQ(details(PrimitiveShape::Box), std::vector<int>{0}) << "a box has one mesh";
    }
    // 0.577 is the tangent of 30 degrees, half of the camera's 60.
    EXPECT_EQ(front::detailFor(1, 0.5f, 0.577f, 1), 0) << "the camera inside the sphere";
}

// The scale is the smaller of w / 1280 and h / 720, and the spare space is split evenly. For 1280
// by 1024 that is 1, with 304 left over in height and so an offset of 152; for 1920 by 720 the 640
// to spare in width gives 320.
TEST(Canvas, FitsTheReferenceScreenEvenlyAndCentred) {
    const struct {
        float w, h, scale, x, y;
    } cases[] = {
        {1280, 720, 1, 0, 0},   {2560, 1440, 2, 0, 0},  {1280, 1024, 1, 0, 152},
        {1920, 720, 1, 320, 0}, {640, 360, 0.5f, 0, 0},
    };
    for (const auto& c : cases) {
        front::Canvas canvas = front::Canvas::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(canvas.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(canvas.offset, Vec2(c.x, c.y)) << c.w << "x" << c.h;
        Vec2 p(123, 456);
        // The two conversions must undo each other, offset included, or a pointer would land
        // beside what is drawn.
        EXPECT_NEAR(glm::length(canvas.toReference(canvas.toWindow(p)) - p), 0, 1e-3);
    }
}

}  // namespace
