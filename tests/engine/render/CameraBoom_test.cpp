// The camera boom against walls, height changes and the look-around, on small scenes.
#include "engine/render/CameraBoom.h"
#include "engine/input/Input.h"
#include "engine/physics/LineCast.h"
#include "engine/physics/PhysicsFixtures.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JumpButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace pb;
using namespace pbtest;

namespace {

constexpr float kDt = 1.0f / 60;

struct Rig {
    GameObject* target = nullptr;
    GameObject* camera = nullptr;
    CameraBoom* boom = nullptr;
};

// A target at the origin facing +z, its camera on a boom 2 m behind and 1 m over its pivot.
Rig rig(Engine& e) {
    Rig r;
    r.target = e.createObject("Target");
    r.camera = e.createObject("Camera");
    r.boom = r.camera->addComponent<CameraBoom>();
    r.boom->target = Ref<GameObject>(r.target);
    r.boom->pivotHeight = 0.5f;
    r.boom->offset = Vec3(0, 1.5f, -2);
    r.boom->tilt = 20;
    return r;
}

void run(Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.frame(kDt);
}

struct WallCase {
    const char* name;
    std::optional<float> wallZ;  // a wall across the boom's way, its near face at this z
    float heading;               // the target's yaw, degrees
    bool expectPulledIn;
};

class CameraBoomWallTest : public ::testing::TestWithParam<WallCase> {};

TEST_P(CameraBoomWallTest, KeepsTheWayToThePivotClear) {
    const WallCase& c = GetParam();
    QuietLog quiet;
    Engine e;
    if (c.wallZ) box(e, "Wall", Vec3(0, 1, *c.wallZ - 0.25f), Vec3(6, 4, 0.5f));
    Rig r = rig(e);
    r.target->transform().setRotation(angleAxis(c.heading, kUp));
    run(e, 3);
    const Vec3 focus = r.boom->focus();
    const Vec3 at = r.camera->transform().position();
    EXPECT_FALSE(lineCast(e, focus, at)) << "a solid stands between the camera and its pivot";
    if (c.expectPulledIn) {
        EXPECT_LT(r.boom->distance(), r.boom->fullDistance() - 0.1f);
        // Short of the wall by its radius, give or take the fan's slant.
        EXPECT_GT(at.z, *c.wallZ + r.boom->radius * 0.5f);
    } else {
        EXPECT_NEAR(r.boom->distance(), r.boom->fullDistance(), 1e-4);
        const Vec3 expected = Vec3(0, 0.5f, 0) + angleAxis(c.heading, kUp) * Vec3(0, 1, -2);
        EXPECT_NEAR(glm::length(at - expected), 0, 1e-3);
    }
    // The view looks down over the target, whatever the boom's length: the pivot is ahead.
    const Vec3 forward = r.camera->transform().forward();
    EXPECT_LT(forward.y, 0);
    EXPECT_GT(glm::dot(forward, focus - at), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraBoomWallTest,
                         ::testing::Values(WallCase{"OpenFloor", std::nullopt, 0, false},
                                           WallCase{"WallBehind", -1.0f, 0, true},
                                           WallCase{"WallAheadIsNoMatter", 1.0f, 0, false},
                                           WallCase{"TurnedAwayFromTheWall", -1.0f, 180, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraBoomTest, GoesBackOutSmoothlyOnceTheWallIsGone) {
    QuietLog quiet;
    Engine e;
    GameObject* wall = box(e, "Wall", Vec3(0, 1, -1.25f), Vec3(6, 4, 0.5f));
    Rig r = rig(e);
    run(e, 3);
    const Vec3 pulled = r.camera->transform().position();
    ASSERT_LT(r.boom->distance(), r.boom->fullDistance() - 0.1f);
    wall->setActive(false);
    run(e, 1);
    const Vec3 rest = Vec3(0, 1.5f, -2);
    const Vec3 next = r.camera->transform().position();
    // On its way back, but not there in one jump.
    EXPECT_LT(glm::length(next - rest), glm::length(pulled - rest));
    EXPECT_GT(glm::length(next - rest), 0.1f);
    run(e, 240);
    EXPECT_NEAR(glm::length(r.camera->transform().position() - rest), 0, 1e-3);
    EXPECT_NEAR(r.boom->raise(), 0, 1e-3);
}

// The target stands still and the camera has settled out at full length; then something solid
// comes into the boom's way. The camera is pulled in as soon as a physics step has seen the
// change (within two frames here), however long the target and the world stood still before.
struct IntrusionCase {
    const char* name;
    std::function<void(Engine&, GameObject* wall)> intrude;  // the wall starts far off to the side
};

class CameraBoomIntrusionTest : public ::testing::TestWithParam<IntrusionCase> {};

TEST_P(CameraBoomIntrusionTest, PullsInOnceTheWorldHasIt) {
    QuietLog quiet;
    Engine e;
    GameObject* wall = box(e, "Wall", Vec3(30, 1, -1.25f), Vec3(6, 4, 0.5f));
    Rig r = rig(e);
    run(e, 120);
    ASSERT_NEAR(r.boom->distance(), r.boom->fullDistance(), 1e-4);
    GetParam().intrude(e, wall);
    run(e, 2);
    EXPECT_LT(r.boom->distance(), r.boom->fullDistance() - 0.1f);
    EXPECT_FALSE(lineCast(e, r.boom->focus(), r.camera->transform().position()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraBoomIntrusionTest,
    ::testing::Values(
        IntrusionCase{"WallMovedIn", [](Engine&, GameObject* w) { w->transform().setPosition(Vec3(0, 1, -1.25f)); }},
        IntrusionCase{"WallGrown",
                      [](Engine&, GameObject* w) { w->getComponent<BoxCollider>()->size = Vec3(70, 4, 0.5f); }},
        IntrusionCase{"NewWall", [](Engine& e, GameObject*) { box(e, "New", Vec3(0, 1, -1.25f), Vec3(6, 4, 0.5f)); }},
        IntrusionCase{"TriggerMadeSolid",
                      [](Engine& e, GameObject*) {
                          GameObject* z = box(e, "Zone", Vec3(0, 1, -1.25f), Vec3(6, 4, 0.5f));
                          z->getComponent<BoxCollider>()->isTrigger = true;
                          run(e, 2);
                          z->getComponent<BoxCollider>()->isTrigger = false;
                      }},
        IntrusionCase{"CrateDropped",
                      [](Engine& e, GameObject*) {
                          GameObject* crate = box(e, "Crate", Vec3(0, 1.2f, -1.5f), Vec3(1, 1, 1));
                          body(crate)->useGravity = false;
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraBoomTest, SwingsUpOverLowFurnitureRatherThanInsideIt) {
    QuietLog quiet;
    Engine e;
    // A counter 0.9 m high right behind the target: pulled in along the boom alone, the camera
    // would stand in it.
    box(e, "Counter", Vec3(0, 0.45f, -0.45f), Vec3(4, 0.9f, 0.6f));
    Rig r = rig(e);
    r.boom->pivotHeight = 0.3f;
    run(e, 3);
    const Vec3 at = r.camera->transform().position();
    EXPECT_GT(r.boom->raise(), 0);
    EXPECT_GT(at.y, 0.9f + r.boom->radius * 0.5f);
    EXPECT_FALSE(lineCast(e, r.boom->focus(), at));
    EXPECT_GT(r.boom->distance(), 0.5f);
}

TEST(CameraBoomTest, TrailsARiseAndSettlesOnTheLanding) {
    QuietLog quiet;
    Engine e;
    Rig r = rig(e);
    run(e, 2);
    const float restY = r.camera->transform().position().y;
    r.target->transform().setPosition(Vec3(0, 1, 0));
    run(e, 1);
    const float risen = r.camera->transform().position().y - restY;
    EXPECT_GE(risen, 1.0f - r.boom->maxLag - 1e-3f);  // never more than maxLag behind
    EXPECT_LT(risen, 0.9f);                           // but behind
    run(e, 180);
    EXPECT_NEAR(r.camera->transform().position().y - restY, 1.0f, 1e-3);
    // A fall off a table comes back to the floor the same way.
    r.target->transform().setPosition(Vec3(0, 0, 0));
    run(e, 180);
    EXPECT_NEAR(r.camera->transform().position().y, restY, 1e-3);
}

TEST(CameraBoomTest, TheTrailingPivotNeverSitsUnderASolid) {
    QuietLog quiet;
    Engine e;
    // A table top 0.8 m up; the target lands on it from the floor.
    box(e, "Table top", Vec3(0, 0.775f, 0), Vec3(2, 0.05f, 2));
    Rig r = rig(e);
    r.target->transform().setPosition(Vec3(0, -0.5f, 0));
    run(e, 2);
    r.target->transform().setPosition(Vec3(0, 0.8f, 0));
    run(e, 1);
    EXPECT_FALSE(lineCast(e, r.boom->focus(), r.camera->transform().position()));
    EXPECT_GT(r.camera->transform().position().y, 0.8f);
}

TEST(CameraBoomTest, LookAroundTurnsWithinItsLimitsAndSpringsBack) {
    QuietLog quiet;
    Engine e;
    Rig r = rig(e);
    run(e, 2);
    const Vec3 rest = r.camera->transform().position();
    r.boom->look(1000, 1000);
    EXPECT_FLOAT_EQ(r.boom->yaw(), r.boom->maxYaw);
    EXPECT_FLOAT_EQ(r.boom->pitch(), r.boom->maxPitch);
    r.boom->look(-r.boom->maxYaw - 90, -r.boom->maxPitch);  // 90 degrees the other way, level
    run(e, 1);
    const Vec3 turned = r.camera->transform().position();
    // A quarter turn: the camera stands beside the pivot, at the same height and distance.
    EXPECT_NEAR(turned.z, 0, 1e-3);
    EXPECT_NEAR(std::abs(turned.x), 2, 1e-3);
    EXPECT_NEAR(turned.y, rest.y, 1e-3);
    // Held by a stick: it keeps turning while held.
    r.boom->lookStick = Vec2(0, 1);
    run(e, 30);
    EXPECT_GT(r.boom->pitch(), 10);
    r.boom->lookStick = Vec2(0);
    run(e, 240);
    EXPECT_EQ(r.boom->yaw(), 0);
    EXPECT_EQ(r.boom->pitch(), 0);
    EXPECT_NEAR(glm::length(r.camera->transform().position() - rest), 0, 1e-3);
}

// Fingers: the one on the stick steers and the one on the jump button jumps, neither turns the
// view; one that lands elsewhere looks round as it moves, holds the view while it rests, and lets
// it spring back once lifted.
TEST(CameraBoomTest, AFingerOffTheControlsLooksRoundAndSpringsBackWhenLifted) {
    QuietLog quiet;
    Engine e;
    Rig r = rig(e);
    GameObject* controls = e.createObject("Controls");
    controls->addComponent<Joystick>()->rect = Rect{100, 400, 200, 200};
    e.createObject("Jump")->addComponent<JumpButton>()->rect = Rect{1100, 500, 120, 120};
    InputFeed& feed = e.module<Input>().feed();
    run(e, 2);
    auto drag = [&](int id, Vec2 from, Vec2 to) {
        feed.touch(id, from, TouchPhase::Began);
        run(e, 1);
        feed.touch(id, to, TouchPhase::Moved);
        run(e, 1);
    };
    drag(1, {200, 500}, {280, 460});    // the stick
    drag(2, {1160, 560}, {1200, 520});  // the jump button
    EXPECT_EQ(r.boom->yaw(), 0);
    EXPECT_EQ(r.boom->pitch(), 0);
    drag(3, {700, 300}, {800, 320});  // the middle of the screen
    EXPECT_NEAR(r.boom->yaw(), 100 * r.boom->dragRate, 1e-3);
    EXPECT_NEAR(r.boom->pitch(), 20 * r.boom->dragRate, 1e-3);
    run(e, 60);  // resting, still down
    EXPECT_NEAR(r.boom->yaw(), 100 * r.boom->dragRate, 1e-3);
    // The other fingers lifting leave the look alone; the looking one lifting lets it go.
    feed.touch(1, {280, 460}, TouchPhase::Ended);
    feed.touch(2, {1200, 520}, TouchPhase::Ended);
    run(e, 30);
    EXPECT_NEAR(r.boom->yaw(), 100 * r.boom->dragRate, 1e-3);
    feed.touch(3, {800, 320}, TouchPhase::Ended);
    run(e, 240);
    EXPECT_EQ(r.boom->yaw(), 0);
    EXPECT_EQ(r.boom->pitch(), 0);
}

}  // namespace
