/*
 * Drives a capsule character through small scenes and checks where it ends up, whether it stands
 * on ground and which contacts are reported. A move takes effect at once, so tests of slopes,
 * steps and walls call move in a loop and read the position straight after. Tests about events or
 * other bodies also run physics steps between or after the moves. Expected positions come from the
 * scene's sizes: a face's place less the capsule's radius of 0.5, or a ground height plus half its
 * height of 1.
 */
#include "PhysicsFixtures.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace pb;
using namespace pbtest;

namespace {

using Lines = std::vector<std::string>;

class ControllerTest : public PhysicsTest {
protected:
    // A 2 m tall, 0.5 m radius capsule standing on the ground at (x, ground, z).
    CharacterController* player(Vec3 feet) {
        GameObject* g = engine.createObject("Player");
        // The object's position is the capsule's middle: 1 m above the feet, plus 2 cm so that it
        // starts clear of the ground.
        g->transform().setPosition(feet + Vec3(0, 1.02f, 0));
        return g->addComponent<CharacterController>();
    }
    // Walks along +z in steps of 0.1 m, with a little gravity each move.
    void walk(CharacterController* cc, int moves, Vec3 step = Vec3(0, -0.05f, 0.1f)) {
        for (int i = 0; i < moves; ++i) cc->move(step);
    }
    Vec3 at(CharacterController* cc) { return cc->transform().position(); }
};

// A ramp rising towards +z from the ground line z = 2.
GameObject* ramp(Engine& e, float degrees) {
    const float a = glm::radians(degrees);
    // Unit vectors up the slope and out of its surface. At 45 degrees they are (0, 0.71, 0.71) and
    // (0, 0.71, -0.71).
    const Vec3 along(0, std::sin(a), std::cos(a)), normal(0, std::cos(a), -std::sin(a));
    const float length = 12, thickness = 1;
    // The centre lies half a length up the slope and half a thickness below the surface, which
    // puts the lower edge of the top face at y = 0, z = 2.
    GameObject* g =
        box(e, "Ramp", Vec3(0, 0, 2) + along * (length / 2) - normal * (thickness / 2), Vec3(6, thickness, length));
    // A positive turn about x would lower the +z end, hence the minus sign.
    g->transform().setEulerAngles(Vec3(-degrees, 0, 0));
    return g;
}

struct SlopeCase {
    float degrees;
    float limit;
    bool climbs;
};

class SlopeTest : public ControllerTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, ClimbsUpToTheSlopeLimit) {
    const SlopeCase& c = GetParam();
    floor(engine);
    ramp(engine, c.degrees);
    CharacterController* cc = player(Vec3(0, 0, 0));
    cc->slopeLimit = c.limit;
    // Asks for 8 m forward, of which the first 2 m or so are level floor.
    walk(cc, 80);
    if (c.climbs) {
        // Even the gentlest ramp, 20 degrees, lifts the middle by about 2 m over the remaining 6
        // m, from 1 m to about 3.
        EXPECT_GT(at(cc).y, 2.5f) << "at " << c.degrees << " degrees";
        EXPECT_TRUE(cc->isGrounded());
    } else {
        // Leaves room for the foot of the ramp being taken as a step: 1.02 + 0.3 + 0.1 = 1.42 m.
        EXPECT_LT(at(cc).y, 1.02f + cc->stepOffset + 0.1f) << "at " << c.degrees << " degrees";
        EXPECT_LT(at(cc).z, 2.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, SlopeTest,
                         ::testing::Values(SlopeCase{20, 45, true}, SlopeCase{40, 45, true}, SlopeCase{45, 45, true},
                                           SlopeCase{50, 45, false}, SlopeCase{70, 45, false}, SlopeCase{50, 55, true}),
                         [](const auto& info) {
                             // Both numbers are needed: 50 degrees is tried with two limits, and
                             // test names must differ.
                             return "Slope" + std::to_string(int(info.param.degrees)) + "Limit" +
                                    std::to_string(int(info.param.limit));
                         });

TEST_F(ControllerTest, SlidesDownASlopeTooSteepAndTheLimitCanChange) {
    floor(engine);
    ramp(engine, 50);
    CharacterController* cc = player(Vec3(0, 0, 0));
    // Above the ramp's 50 degrees for now, so that the character can get up there first.
    cc->slopeLimit = 55;
    walk(cc, 40);
    const Vec3 up = at(cc);
    ASSERT_GT(up.y, 2.0f);
    // Changed on a live controller: the moves that follow must obey the new limit.
    cc->slopeLimit = 45;
    walk(cc, 40, Vec3(0, -0.1f, 0));  // standing still, under gravity
    // The moves have no sideways part, so going back in z as well as down shows that the slope
    // turned the fall into a slide.
    EXPECT_LT(at(cc).y, up.y - 1);
    EXPECT_LT(at(cc).z, up.z - 1);
}

struct StepCase {
    float height;
    bool climbs;
};

class StepTest : public ControllerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, ClimbsStepsUpToTheStepOffset) {
    const StepCase& c = GetParam();
    floor(engine);
    box(engine, "Step", Vec3(0, c.height / 2, 6), Vec3(6, c.height, 8));  // front face at z = 2
    CharacterController* cc = player(Vec3(0, 0, 0));
    // The heights are chosen around this default, 0.25 below it and 0.35 above. If the default
    // changed, the cases would no longer test the limit, so the test stops here.
    ASSERT_FLOAT_EQ(cc->stepOffset, 0.3f);
    walk(cc, 40);
    if (c.climbs) {
        EXPECT_NEAR(at(cc).y, 1 + c.height, 0.05f);
        // 40 moves of 0.1 m: climbing the step costs no forward distance.
        EXPECT_NEAR(at(cc).z, 4.0f, 0.05f);
        EXPECT_TRUE(cc->isGrounded());
    } else {
        EXPECT_NEAR(at(cc).y, 1, 0.05f);
        // Stopped with the capsule's front against the step's face.
        EXPECT_NEAR(at(cc).z, 2 - 0.5f, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, StepTest,
                         ::testing::Values(StepCase{0.1f, true}, StepCase{0.25f, true}, StepCase{0.35f, false},
                                           StepCase{0.6f, false}),
                         [](const auto& info) {
                             // Rounded, not cut off, since a height such as 0.35 isn't exact as a
                             // float and could come out a centimetre short.
                             return "Step" + std::to_string(int(std::lround(info.param.height * 100))) + "cm";
                         });

TEST_F(ControllerTest, StopsAtAWall) {
    floor(engine);
    record(box(engine, "Wall", Vec3(0, 1, 5), Vec3(6, 2, 1)));
    CharacterController* cc = player(Vec3(0));
    record(cc->gameObject());
    walk(cc, 60);
    // The wall's near face is at 5 - 0.5 = 4.5, though the moves ask for 6 m.
    EXPECT_NEAR(at(cc).z, 4.5f - 0.5f, 0.05f);
    EXPECT_NEAR(at(cc).x, 0, 1e-4);
    EXPECT_TRUE(cc->isGrounded());
    // Gives the physics step a chance to report a contact, so that the empty list means something.
    steps(engine, 3);
    EXPECT_TRUE(heard().empty());  // static walls raise no collisions
}

TEST_F(ControllerTest, ItsOwnChildCollidersNeverBlockIt) {
    floor(engine);
    CharacterController* cc = player(Vec3(0));
    // A body inside the capsule, as a character's own limbs or hit box would be.
    GameObject* limb = box(engine, "Limb", at(cc) + Vec3(0, 0, 0.3f), Vec3(0.6f, 1.6f, 0.6f), cc->gameObject());
    body(limb, 1, /*kinematic=*/true);
    steps(engine, 2);
    EXPECT_NEAR(at(cc).z, 0, 1e-4) << "standing still, it is not pushed out of itself";
    walk(cc, 20);
    EXPECT_NEAR(at(cc).z, 2, 0.05f);
}

TEST_F(ControllerTest, SlidesAlongAnAngledWall) {
    floor(engine);
    GameObject* wall = box(engine, "Wall", Vec3(0, 1, 5), Vec3(20, 2, 1));
    wall->transform().setEulerAngles(Vec3(0, 45, 0));  // faces (-1, 0, -1) / sqrt 2
    CharacterController* cc = player(Vec3(0));
    walk(cc, 60);
    const Vec3 p = at(cc);
    // Turned aside along the wall (towards -x), touching it but never through it.
    EXPECT_LT(p.x, -0.5f);
    // Straight ahead, the capsule meets the wall near z = 3.6; sliding then carries it further in
    // z as well as aside.
    EXPECT_GT(p.z, 3.0f);
    // The distance from the wall's middle plane along the face's normal: half the wall's
    // thickness, the radius and the skin when touching.
    const float apart = glm::dot(p - Vec3(0, 1, 5), glm::normalize(Vec3(-1, 0, -1)));
    EXPECT_NEAR(apart, 0.5f + 0.5f + cc->skinWidth, 0.03f);
}

TEST_F(ControllerTest, GroundedOnTheFloorNotInTheAirAgainAfterFalling) {
    floor(engine);
    CharacterController* cc = player(Vec3(0));
    cc->move(Vec3(0, -0.1f, 0));
    EXPECT_TRUE(cc->isGrounded());
    cc->move(Vec3(0, 0.5f, 0));
    EXPECT_FALSE(cc->isGrounded());  // going up
    cc->transform().setPosition(Vec3(0, 6, 0));
    cc->move(Vec3(0, -0.1f, 0));
    EXPECT_FALSE(cc->isGrounded());
    int moves = 0;
    // The cap ends the loop if the ground is never found, and the check after it then fails
    // instead of hanging.
    while (!cc->isGrounded() && moves < 200) {
        cc->move(Vec3(0, -0.1f, 0));
        ++moves;
    }
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(at(cc).y, 1.0f, 0.03f);
    // From 6 m down to 1 m at 0.1 m a move is 50; the move above that loop took the first of them.
    EXPECT_NEAR(moves, 50, 2);
}

TEST_F(ControllerTest, PushesDynamicBodiesAndReportsTheCollision) {
    floor(engine);
    GameObject* crate = box(engine, "Crate", Vec3(0, 0.5f, 3));
    Rigidbody* rb = body(crate);
    record(crate);
    CharacterController* cc = player(Vec3(0));
    record(cc->gameObject());
    steps(engine, 5);
    // Forgets the crate's landing on the floor, which would otherwise come first in the list.
    heard().clear();
    for (int i = 0; i < 100; ++i) {
        // 2 m/s over a step of 0.02 s, so 0.04 m a move.
        cc->move(Vec3(0, -0.05f, 2.0f * 0.02f));
        steps(engine, 1);
    }
    // It reaches the crate after about 50 moves and pushes it for the rest, at its own speed.
    EXPECT_GT(crate->transform().position().z, 4.0f);
    EXPECT_NEAR(rb->velocity.z, 2.0f, 0.5f);
    EXPECT_NEAR(at(cc).z, crate->transform().position().z - 1, 0.1f);
    // One enter on each side and no exit: the contact held through the whole push.
    EXPECT_EQ(heard(), (Lines{"Crate collision-enter Player", "Player collision-enter Crate"}));
}

TEST_F(ControllerTest, PassesThroughTriggersRaisingEnterAndExit) {
    floor(engine);
    GameObject* zone = box(engine, "Zone", Vec3(0, 1, 3), Vec3(4, 2, 1));
    zone->getComponent<BoxCollider>()->isTrigger = true;
    record(zone);
    CharacterController* cc = player(Vec3(0));
    for (int i = 0; i < 60; ++i) {
        cc->move(Vec3(0, -0.05f, 0.1f));
        steps(engine, 1);
    }
    // The full 60 times 0.1 m: the trigger took nothing off the way.
    EXPECT_NEAR(at(cc).z, 6.0f, 0.01f);
    EXPECT_EQ(heard(), (Lines{"Zone trigger-enter Player", "Zone trigger-exit Player"}));
}

TEST_F(ControllerTest, IsPushedOutOfWhatMovedIntoIt) {
    floor(engine);
    GameObject* door = box(engine, "Door", Vec3(0, 1, 3), Vec3(4, 2, 1));
    body(door, 1, true);
    CharacterController* cc = player(Vec3(0));
    cc->move(Vec3(0, -0.1f, 0));
    steps(engine, 1);
    door->transform().setPosition(Vec3(0, 1, 0.7f));  // its near face now cuts 0.3 m into the capsule
    steps(engine, 1);
    cc->move(Vec3(0, -0.1f, 0));
    // The door's near face, at 0.7 - 0.5 = 0.2, less the radius: the capsule is pushed back to
    // -0.3 by a move that asks for no sideways motion.
    EXPECT_NEAR(at(cc).z, 0.2f - 0.5f, 0.03f);
    EXPECT_TRUE(cc->isGrounded());
}

// A pet that never jumped keeps a growing fall speed while it stands (its game logic adds
// gravity until the first landing after a jump): its moves ask for ever longer drops onto the
// same floor. What each move looks at stays what stands around it.
TEST_F(ControllerTest, AGrowingFallSpeedOnTheFloorLooksAtNoMoreAroundIt) {
    floor(engine);
    for (int i = 0; i < 24; ++i) {
        // Steps of 0.26 rad take 24 crates almost once round, at 2 to 7 m, so a search that
        // widened with the speed would take in more of them.
        const float a = static_cast<float>(i) * 0.26f, r = 2.0f + static_cast<float>(i % 6);
        box(engine, "Crate" + std::to_string(i), Vec3(r * std::cos(a), 0.5f, r * std::sin(a)));
    }
    CharacterController* cc = player(Vec3(0, 0, -0.2f));
    cc->move(Vec3(0, -0.05f, 0));
    ASSERT_TRUE(cc->isGrounded());
    const size_t first = cc->nearCount();
    const Vec3 standing = at(cc);
    // The drop grows from 5 cm to 6 m in one move, while the floor stops each of them at the same
    // height.
    for (int i = 1; i <= 120; ++i) cc->move(Vec3(0, -0.05f * static_cast<float>(i), 0));
    EXPECT_EQ(cc->nearCount(), first);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(at(cc).y, standing.y, 1e-3f);
}

}  // namespace
