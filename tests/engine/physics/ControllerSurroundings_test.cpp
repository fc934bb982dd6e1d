#include "PhysicsFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pb;
using namespace pbtest;

namespace {

// A controller standing still moves only when something around it changed.
struct AroundCase {
    const char* name;
    std::function<void(Engine&, GameObject* floor, GameObject* wall)> change;
    Vec3 moved;  // where it ends up, from where it stood
};

class ControllerSurroundingsTest : public PhysicsTest, public ::testing::WithParamInterface<AroundCase> {};

TEST_P(ControllerSurroundingsTest, AStandingControllerAnswersOnlyToChangesAroundIt) {
    GameObject* ground = floor(engine);
    GameObject* wall = box(engine, "Wall", Vec3(0, 1, 3), Vec3(4, 2, 1));
    GameObject* p = engine.createObject("Player");
    p->transform().setPosition(Vec3(0, 1.02f, 0));
    auto* cc = p->addComponent<CharacterController>();
    for (int i = 0; i < 5; ++i) {
        cc->move(Vec3(0, -0.05f, 0));
        steps(engine, 1);
    }
    ASSERT_TRUE(cc->isGrounded());
    const Vec3 stood = p->transform().position();
    GetParam().change(engine, ground, wall);
    steps(engine, 1);
    for (int i = 0; i < 10; ++i) cc->move(Vec3(0, -0.05f, 0));
    const Vec3 d = p->transform().position() - stood;
    EXPECT_NEAR(d.x, GetParam().moved.x, 0.03f);
    EXPECT_NEAR(d.y, GetParam().moved.y, 0.03f);
    EXPECT_NEAR(d.z, GetParam().moved.z, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ControllerSurroundingsTest,
    ::testing::Values(
        AroundCase{"Nothing", [](Engine&, GameObject*, GameObject*) {}, Vec3(0)},
        // Far away: it stays put.
        AroundCase{"WallMovedFar",
                   [](Engine&, GameObject*, GameObject* w) { w->transform().setPosition(Vec3(0, 1, 9)); }, Vec3(0)},
        // The floor goes: ten moves of 5 cm down.
        AroundCase{"FloorRemoved",
                   [](Engine&, GameObject* f, GameObject*) { f->getComponent<BoxCollider>()->setEnabled(false); },
                   Vec3(0, -0.5f, 0)},
        // The floor rises 10 cm under it: it stands on the new top.
        AroundCase{"FloorRaised",
                   [](Engine&, GameObject* f, GameObject*) { f->transform().setPosition(Vec3(0, -0.4f, 0)); },
                   Vec3(0, 0.1f, 0)},
        // The wall's near face moves 0.3 m into the capsule: it is pushed back by as much.
        AroundCase{"WallMovedIn",
                   [](Engine&, GameObject*, GameObject* w) { w->transform().setPosition(Vec3(0, 1, 0.7f)); },
                   Vec3(0, 0, -0.3f)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
