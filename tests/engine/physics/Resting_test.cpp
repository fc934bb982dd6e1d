/*
 * Checks when physics bodies come to rest, fall asleep, stay asleep and wake again, and what their
 * contacts report meanwhile. A test builds a small scene in the fixture's engine, advances it by
 * fixed steps of 0.02 s, then reads heights, sleep state or the text lines that heard() has
 * collected. The usual 300 steps give a body 6 s to settle, and tests that depend on sleep mostly
 * assert it before they go on. Collected lines pile up until cleared, so a test clears them just
 * before the part it judges. The parameterised suites run the same steps over a table of named
 * cases.
 */
#include "PhysicsFixtures.h"

#include "engine/physics/CapsuleCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace pb;
using namespace pbtest;

namespace {

using Lines = std::vector<std::string>;

class RestingTest : public PhysicsTest {};

// World height of the object's origin, not of its collider; the two differ once a collider's
// centre is moved.
float y(GameObject* g) { return g->transform().position().y; }

// ---- props come to rest ---------------------------------------------------------------------

struct RollCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits, as gtest requires.
    const char* name;
    bool capsule;
    float rollingFriction;
    // Judged 500 steps after the push, which is 10 s at 0.02 s a step. It also picks which of the
    // two closing checks applies.
    bool sleepsWithinTenSeconds;
};

class RollTest : public RestingTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollTest, ARolledPropStopsAndSleepsOnlyWithRollingFriction) {
    const RollCase& c = GetParam();
    // A prop that kept its 2 m/s for the whole 10 s would travel 20 m, so the floor has to reach
    // well beyond that.
    floor(engine, 0, 400);
    GameObject* g = engine.createObject("Prop");
    if (c.capsule) {
        auto* cap = g->addComponent<CapsuleCollider>();
        cap->radius = 0.2f;
        cap->height = 0.8f;
        cap->direction = CapsuleAxis::Z;  // lying down, rolls along x
        // The height equals the radius, so the prop starts out just touching the floor at y 0
        // instead of dropping onto it.
        g->transform().setPosition(Vec3(0, 0.2f, 0));
    } else {
        g->addComponent<SphereCollider>()->radius = 0.2f;
        g->transform().setPosition(Vec3(0, 0.2f, 0));
    }
    Rigidbody* rb = body(g);
    rb->rollingFriction = c.rollingFriction;
    // Lets the contact with the floor form before the push.
    steps(engine, 5);
    rb->setVelocity(Vec3(2, 0, 0));
    // 10 rad/s times the 0.2 m radius matches the 2 m/s above, and turning about -z moves the
    // lowest point backwards by as much, so that point stands still on the floor.
    rb->setAngularVelocity(Vec3(0, 0, -10));  // rolling without slipping
    steps(engine, 500);
    EXPECT_EQ(rb->isSleeping(), c.sleepsWithinTenSeconds) << "at x " << g->transform().position().x;
    // Stopping must have cost distance: under the 20 m of an unslowed roll. Without rolling
    // friction the speed is checked instead, so a ball merely kept awake while standing still
    // would not pass.
    if (c.sleepsWithinTenSeconds) EXPECT_LT(g->transform().position().x, 20.0f);
    else EXPECT_GT(glm::length(rb->velocity), 0.3f);
}

// The third case is the control: the same ball as the first with no rolling friction, which must
// still be rolling after the same time.
INSTANTIATE_TEST_SUITE_P(Props, RollTest,
                         ::testing::Values(RollCase{"Ball", false, 0.02f, true}, RollCase{"Capsule", true, 0.02f, true},
                                           RollCase{"BallWithout", false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one collider on a body, at its pose or off it --------------------------------------------

struct OffsetCase {
    const char* name;
    Vec3 center;
    // Half the unit box less the centre's height: 0.5 - 0 = 0.5 for a centred box, and 0.5 - 0.5 =
    // 0 for one raised by half its size.
    float restingY;
};

class SingleColliderTest : public RestingTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(SingleColliderTest, RestsWhereItsColliderTouchesTheFloor) {
    floor(engine);
    GameObject* g = engine.createObject("Crate");
    g->transform().setPosition(Vec3(0, 3, 0));
    g->addComponent<BoxCollider>()->center = GetParam().center;
    body(g);
    // The fall from y 3 takes under a second; the rest of the 4 s is for settling.
    steps(engine, 200);
    EXPECT_NEAR(y(g), GetParam().restingY, 0.02f);
    // Moving the collider within the body while it rests lifts the body on it.
    g->getComponent<BoxCollider>()->center += Vec3(0, -0.5f, 0);
    steps(engine, 100);
    // Lowering the centre by 0.5 puts the bottom of the box 0.5 under the floor until the body has
    // risen by as much, so the raised case goes from 0 to 0.5.
    EXPECT_NEAR(y(g), GetParam().restingY + 0.5f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Centers, SingleColliderTest,
                         ::testing::Values(OffsetCase{"AtItsPose", Vec3(0), 0.5f},
                                           OffsetCase{"Raised", Vec3(0, 0.5f, 0), 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- static colliders moved by game code ---------------------------------------------------

struct MoveCase {
    const char* name;
    // Gets both objects so that a case can move either one; whichever it moves, the shelf must end
    // up at (20, 5, 0).
    std::function<void(GameObject* shelf, GameObject* holder)> move;
};

class StaticMoveTest : public RestingTest, public ::testing::WithParamInterface<MoveCase> {};

// The test adds no floor. A ball that missed the shelf at its new place would be some 40 m down
// after the 3 s, so the height check cannot pass by accident.
TEST_P(StaticMoveTest, WhatFallsLandsWhereTheStaticColliderNowIs) {
    GameObject* holder = engine.createObject("Holder");
    GameObject* shelf = box(engine, "Shelf", Vec3(0, 5, 0), Vec3(4, 1, 4), holder);
    // The shelf first spends a few steps at its old place, so the move changes a collider that has
    // already been stepped there.
    steps(engine, 5);
    GetParam().move(shelf, holder);  // to (20, 5, 0)
    steps(engine, 1);
    GameObject* b = ball(engine, "Ball", Vec3(20, 7, 0));
    body(b);
    steps(engine, 150);
    // The shelf's top is at 5.5 and the ball's radius is 0.5.
    EXPECT_NEAR(y(b), 6.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, StaticMoveTest,
    ::testing::Values(
        MoveCase{"Itself", [](GameObject* s, GameObject*) { s->transform().setPosition(Vec3(20, 5, 0)); }},
        MoveCase{"ItsParent", [](GameObject*, GameObject* h) { h->transform().setPosition(Vec3(20, 0, 0)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- static colliders resized by game code -------------------------------------------------

struct ResizeCase {
    const char* name;
    float boxX;                                   // where the box rests on the shelf
    std::function<void(Transform&, int)> resize;  // the shelf's transform, at each step after resting
    // How many times resize runs, with one simulation step after each call.
    int steps;
    bool staysOnTheShelf;
};

class StaticResizeTest : public RestingTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(StaticResizeTest, WhatRestsOnAResizedStaticColliderFollowsItsNewSize) {
    floor(engine);
    GameObject* shelf = box(engine, "Shelf", Vec3(0, 5, 0), Vec3(4, 1, 4));
    GameObject* b = box(engine, "Box", Vec3(GetParam().boxX, 5.51f, 0));
    Rigidbody* rb = body(b);
    steps(engine, 300);
    // The box has to be asleep first: nothing else touches it, so the resize alone must bring it
    // to react.
    ASSERT_TRUE(rb->isSleeping());
    for (int i = 0; i < GetParam().steps; ++i) {
        GetParam().resize(shelf->transform(), i);
        steps(engine, 1);
    }
    steps(engine, 100);
    // On the shelf the box's centre is at 5.5 + 0.5 = 6, on the floor at 0.5. The shelf gets the
    // wider tolerance because its top may still have moved on the last resize.
    if (GetParam().staysOnTheShelf) EXPECT_NEAR(y(b), 6.0f, 0.1f);
    else EXPECT_NEAR(y(b), 0.5f, 0.05f) << "it lies on the floor";
}

// In the first case the box spans x 1 to 2 on a shelf that reached x 2, and at an eighth of its
// scale the shelf ends short of x 1, leaving nothing below the box. In the second the height scale
// alternates between 1 and 1.02, so the top moves between 5.5 and 5.51.
INSTANTIATE_TEST_SUITE_P(
    Resizes, StaticResizeTest,
    ::testing::Values(
        // Shrunk from under a box near its edge: only the old size reaches the box to wake it.
        ResizeCase{"ShrunkFromUnderIt", 1.5f, [](Transform& t, int) { t.setLocalScale(Vec3(0.125f, 1, 1)); }, 1, false},
        // Breathing, as an animated figure's parts do: resized at every step, it keeps the box up.
        ResizeCase{"ResizedEveryStep", 0.0f,
                   [](Transform& t, int i) { t.setLocalScale(Vec3(1, 1 + 0.02f * static_cast<float>(i % 2), 1)); }, 120,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sleeping pairs and stays --------------------------------------------------------------

TEST_F(RestingTest, ASleepingPairHoldsWithoutStaysAndCarriesOnWhenWoken) {
    floor(engine);
    GameObject* b = box(engine, "Box", Vec3(0, 0.51f, 0));
    Rigidbody* rb = body(b);
    // Has the stays listed too. The next test leaves this unset and expects nothing but the exit.
    record(b)->stays = true;
    steps(engine, 300);
    ASSERT_TRUE(rb->isSleeping());
    // Drops the enter and the stays from settling, so that what follows shows only what arrives
    // during sleep.
    heard().clear();
    steps(engine, 10);
    EXPECT_TRUE(heard().empty()) << "neither stays nor an exit while asleep";
    // The pair is kept through sleep, which is what lets contact carry on after waking with stays
    // instead of a new enter.
    EXPECT_EQ(engine.module<PhysicsWorld>().pairCount(), 1u);
    rb->wakeUp();
    steps(engine, 3);
    // One stay for each of the three steps, the first step after waking included.
    EXPECT_EQ(heard(), Lines(3, "Box collision-stay Floor")) << "no second enter";
}

TEST_F(RestingTest, ASleepingPairEndsWhenItsBodyWakesAndLeaves) {
    floor(engine);
    GameObject* b = box(engine, "Box", Vec3(0, 0.51f, 0));
    Rigidbody* rb = body(b);
    record(b);
    steps(engine, 300);
    ASSERT_TRUE(rb->isSleeping());
    heard().clear();
    rb->velocity = Vec3(0, 6, 0);  // thrown up: awake, and off the floor in a few steps
    steps(engine, 10);
    // Ten steps at 6 m/s give 1.2 m less about 0.22 m of fall, so the box is about 1 m up and the
    // pair has ended. The exit must come once, though the pair was asleep when it was thrown.
    EXPECT_EQ(heard(), Lines(1, "Box collision-exit Floor"));
    EXPECT_EQ(engine.module<PhysicsWorld>().pairCount(), 0u);
}

// ---- held still and let go ----------------------------------------------------------------

TEST_F(RestingTest, AKinematicBodyStandingStillSleepsAndWakesWhenMoved) {
    floor(engine);
    GameObject* k = box(engine, "Held", Vec3(0, 3, 0));
    // Kinematic and hanging in the air, so its sleep cannot come from resting on anything.
    Rigidbody* rb = body(k, 1, true);
    steps(engine, 300);
    EXPECT_TRUE(rb->isSleeping()) << "nothing moves it";
    k->transform().setPosition(Vec3(1, 3, 0));
    // A single step, so the wake has to show in the same step that takes up the new position.
    steps(engine, 1);
    EXPECT_FALSE(rb->isSleeping()) << "moving its object wakes it";
}

// Switching isKinematic on and off in place must not disturb a resting body: the support under it
// has not changed. The falling box at the end shows that the sleeping body still collides after
// the two switches.
TEST_F(RestingTest, ARestingBodyHeldAndLetGoStaysAsleepUntilTouched) {
    floor(engine);
    GameObject* b = box(engine, "Box", Vec3(0, 0.51f, 0));
    Rigidbody* rb = body(b);
    steps(engine, 300);
    ASSERT_TRUE(rb->isSleeping());
    rb->isKinematic = true;
    steps(engine, 5);
    EXPECT_TRUE(rb->isSleeping()) << "held while asleep";
    rb->isKinematic = false;
    steps(engine, 5);
    EXPECT_TRUE(rb->isSleeping()) << "let go while asleep";
    EXPECT_NEAR(y(b), 0.5f, 0.02f);
    GameObject* hit = box(engine, "Hit", Vec3(0, 2, 0));
    body(hit);
    steps(engine, 60);
    // Two unit boxes stacked on the floor: 0.5 + 1.
    EXPECT_NEAR(y(hit), 1.5f, 0.05f) << "what falls on it lands on it";
    EXPECT_NEAR(y(b), 0.5f, 0.02f);
}

TEST_F(RestingTest, ARestingBodyMovedWhileHeldFallsWhenLetGo) {
    floor(engine);
    GameObject* b = box(engine, "Box", Vec3(0, 0.51f, 0));
    Rigidbody* rb = body(b);
    steps(engine, 300);
    ASSERT_TRUE(rb->isSleeping());
    rb->isKinematic = true;
    // The body is already held when it is moved, unlike in the next test, where the move and the
    // release come together.
    steps(engine, 2);
    b->transform().setPosition(Vec3(0, 3, 0));
    steps(engine, 300);  // long enough to fall asleep again where it was put
    // The body is at rest now, but at y 3 with nothing below it. Being asleep while held must not
    // count as being supported once it is let go.
    rb->isKinematic = false;
    steps(engine, 200);
    EXPECT_NEAR(y(b), 0.5f, 0.05f) << "put in the air while held, it falls when let go";
}

// The release and the move are taken up together, so the body must not be treated as one let go in
// place and left sleeping at y 3.
TEST_F(RestingTest, ARestingBodyMovedAsItIsLetGoFalls) {
    floor(engine);
    GameObject* b = box(engine, "Box", Vec3(0, 0.51f, 0));
    Rigidbody* rb = body(b);
    steps(engine, 300);
    rb->isKinematic = true;
    steps(engine, 300);
    ASSERT_TRUE(rb->isSleeping());
    rb->isKinematic = false;
    b->transform().setPosition(Vec3(0, 3, 0));  // before the world hears of either
    steps(engine, 200);
    EXPECT_NEAR(y(b), 0.5f, 0.05f);
}

TEST_F(RestingTest, AFallingBodyHeldAndLetGoFallsOn) {
    floor(engine);
    GameObject* b = box(engine, "Box", Vec3(0, 5, 0));
    Rigidbody* rb = body(b);
    // Ten steps of falling come to about 0.22 m, so the box is held near y 4.78 while still moving
    // down.
    steps(engine, 10);
    rb->isKinematic = true;
    steps(engine, 200);
    const float heldAt = y(b);
    EXPECT_GT(heldAt, 4.0f) << "held in the air";
    rb->isKinematic = false;
    steps(engine, 200);
    EXPECT_NEAR(y(b), 0.5f, 0.05f) << "it was falling when held, so it falls on when let go";
}

// Held and let go in place: whether it counts as at rest then, and so sleeps at once both times.
struct HoldCase {
    const char* name;
    Vec3 from;                                      // where the box starts
    int stepsFirst;                                 // steps it is left alone
    // Gets the engine as well as the body, so that a case can run steps of its own after waking or
    // throwing it.
    std::function<void(Engine&, Rigidbody*)> then;  // and what happens to it before it is held
    // The sleep state expected one step after the body is held and again one step after it is let
    // go.
    bool atRest;
};

class HoldTest : public RestingTest, public ::testing::WithParamInterface<HoldCase> {};

// Holding and releasing must neither freeze a moving body nor keep a resting one awake. Both
// switches are judged after a single step, so a body that only dozed off later would not pass.
TEST_P(HoldTest, ABodyHeldAndLetGoAtRestSleepsAtOnceAndWakesWhenTouched) {
    const HoldCase& c = GetParam();
    floor(engine);
    GameObject* b = box(engine, "Box", c.from);
    Rigidbody* rb = body(b);
    steps(engine, c.stepsFirst);
    c.then(engine, rb);
    rb->isKinematic = true;
    steps(engine, 1);
    EXPECT_EQ(rb->isSleeping(), c.atRest) << "held";
    const float heldAt = y(b);
    steps(engine, 3);
    // Compared after three more steps with no tolerance beyond rounding: a held body may not
    // creep, even if it was falling when it was taken.
    EXPECT_FLOAT_EQ(y(b), heldAt) << "held still";
    rb->isKinematic = false;
    steps(engine, 1);
    EXPECT_EQ(rb->isSleeping(), c.atRest) << "let go";
    // Cases that are not at rest need this time to fall back to the floor; the others simply stay
    // there.
    steps(engine, 200);
    EXPECT_NEAR(y(b), 0.5f, 0.05f) << "it lies on the floor in the end";
    GameObject* hit = box(engine, "Hit", Vec3(0, 2, 0));
    body(hit);
    bool woke = false;
    for (int i = 0; i < 60; ++i) {
        steps(engine, 1);
        // Looked at after each step, because the body may be asleep again by the end of the 60
        // steps.
        woke = woke || !rb->isSleeping();
    }
    EXPECT_TRUE(woke) << "what lands on it wakes it";
    EXPECT_NEAR(y(hit), 1.5f, 0.05f) << "and lands on it";
}

// The falling case gets 2 steps, so its speed when held is 9.81 * 0.04, about 0.39 m/s. It is the
// lack of support, not the speed, that tells it from a body at rest.
INSTANTIATE_TEST_SUITE_P(Holds, HoldTest,
                         ::testing::Values(HoldCase{"Asleep", Vec3(0, 0.51f, 0), 300, [](Engine&, Rigidbody*) {}, true},
                                           // Woken 1.6 s ago and lying still since: awake, but at rest.
                                           HoldCase{"AwakeLyingStill", Vec3(0, 0.51f, 0), 300,
                                                    [](Engine& e, Rigidbody* rb) {
                                                        rb->wakeUp();
                                                        steps(e, 80);
                                                    },
                                                    true},
                                           // Woken a moment ago: not yet long enough under its thresholds to tell.
                                           HoldCase{"JustWoken", Vec3(0, 0.51f, 0), 300,
                                                    [](Engine& e, Rigidbody* rb) {
                                                        rb->wakeUp();
                                                        steps(e, 5);
                                                    },
                                                    false},
                                           // Still slower than its thresholds, but falling.
                                           HoldCase{"StartingToFall", Vec3(0, 3, 0), 2, [](Engine&, Rigidbody*) {},
                                                    false},
                                           // At the top of a throw it is that slow for a moment.
                                           HoldCase{"AtTheTopOfAThrow", Vec3(0, 0.51f, 0), 300,
                                                    [](Engine& e, Rigidbody* rb) {
                                                        rb->velocity = Vec3(0, 4, 0);
                                                        // After 20 steps gravity has taken 9.81 * 0.4 = 3.92
                                                        // of the 4 m/s, so the box is nearly still about
                                                        // 0.78 m above where it lay.
                                                        steps(e, 20);
                                                    },
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RestingTest, ARestingBodyLetGoWithASpeedMovesOff) {
    floor(engine, 0, 100);
    GameObject* b = box(engine, "Box", Vec3(0, 0.51f, 0));
    Rigidbody* rb = body(b);
    steps(engine, 300);
    rb->isKinematic = true;
    steps(engine, 5);
    ASSERT_TRUE(rb->isSleeping());
    rb->isKinematic = false;
    rb->velocity = Vec3(4, 0, 0);  // let go with a push, before the world hears of either
    steps(engine, 20);
    // 20 steps at 4 m/s would cover 1.6 m, so 1 m leaves room for friction while still ruling out
    // a body that stayed asleep.
    EXPECT_GT(b->transform().position().x, 1.0f);
}

// A food plate's smell: a trigger on a child of a body, wider than the plate, so that it overlaps
// the floor the plate rests on.
struct Plate {
    // Plain pointers to objects in the engine's scene, usable while those objects exist.
    GameObject* plate;
    Rigidbody* rb;
    PhContactRecorder* smell;
};

// Builds the scene shared by the three trigger tests. The smell is a box of side 2 around the
// plate's centre at 0.51, so it reaches from about -0.49 to 1.51 and overlaps the floor. The
// recorder sits on the child, which is why the lines name Smell and not Plate.
Plate plateWithSmell(Engine& engine) {
    floor(engine);
    GameObject* plate = box(engine, "Plate", Vec3(0, 0.51f, 0));
    Rigidbody* rb = body(plate);
    GameObject* smell = box(engine, "Smell", Vec3(0, 0.51f, 0), Vec3(2), plate);
    smell->getComponent<BoxCollider>()->isTrigger = true;
    PhContactRecorder* rec = record(smell);
    rec->stays = true;
    return {plate, rb, rec};
}

TEST_F(RestingTest, ATriggerRidingOnABodySleepsAndWakesWithIt) {
    Plate p = plateWithSmell(engine);
    steps(engine, 3);
    // The first step brings the enter alone; the stays begin with the second step.
    EXPECT_EQ(heard(), (Lines{"Smell trigger-enter Floor", "Smell trigger-stay Floor", "Smell trigger-stay Floor"}));
    steps(engine, 300);
    ASSERT_TRUE(p.rb->isSleeping());
    // Compared with itself later and not with a fixed number, so the test does not depend on how
    // many pairs the plate and its smell make together.
    const size_t pairs = engine.module<PhysicsWorld>().pairCount();
    heard().clear();
    steps(engine, 10);
    EXPECT_TRUE(heard().empty()) << "no stays while its body sleeps";
    EXPECT_EQ(engine.module<PhysicsWorld>().pairCount(), pairs) << "its pairs hold meanwhile";
    p.rb->wakeUp();
    steps(engine, 3);
    EXPECT_EQ(heard(), Lines(3, "Smell trigger-stay Floor")) << "stays again once woken, and no second enter";
}

TEST_F(RestingTest, ATriggerOnASleepingBodyStillHearsWhatComesIntoIt) {
    Plate p = plateWithSmell(engine);
    GameObject* mover = box(engine, "Mover", Vec3(6, 0.5f, 0));
    body(mover, 1, true);
    steps(engine, 300);
    ASSERT_TRUE(p.rb->isSleeping());
    heard().clear();
    // At x 1.2 the mover spans 0.7 to 1.7. The smell ends at x 1 and the plate at 0.5, so the
    // trigger is entered while nothing touches the sleeping body itself.
    mover->transform().setPosition(Vec3(1.2f, 0.5f, 0));  // into the smell, clear of the plate
    steps(engine, 2);
    ASSERT_FALSE(heard().empty());
    // Only the first line is compared, since stays may follow it within the two steps.
    EXPECT_EQ(heard().front(), "Smell trigger-enter Mover");
    heard().clear();
    mover->transform().setPosition(Vec3(6, 0.5f, 0));
    steps(engine, 2);
    EXPECT_NE(std::find(heard().begin(), heard().end(), "Smell trigger-exit Mover"), heard().end());
}

TEST_F(RestingTest, ATriggerRidingOnABodyLeavesWithItWhenItWakesAndMoves) {
    Plate p = plateWithSmell(engine);
    // The post's lower end is at y 1.3, above the plate's top at about 1 and below the smell's at
    // about 1.5. It therefore overlaps the trigger without blocking the plate.
    box(engine, "Post", Vec3(0.9f, 1.8f, 0), Vec3(0.2f, 1, 0.2f));  // reaching into the smell, over the plate
    steps(engine, 300);
    ASSERT_TRUE(p.rb->isSleeping());
    heard().clear();
    p.rb->velocity = Vec3(-8, 0, 0);  // pushed away along the floor, well out of the post's reach
    steps(engine, 30);
    // The smell reaches x 1 and the post starts at 0.8, so a slide of a little over 0.2 m parts
    // them. The check after this one asks for 1.5 m.
    EXPECT_NE(std::find(heard().begin(), heard().end(), "Smell trigger-exit Post"), heard().end());
    EXPECT_LT(p.plate->transform().position().x, -1.5f);
}

// Hears stays through the override it inherits.
class PhInheritedStays : public PhContactRecorder {
    PB_COMPONENT(PhInheritedStays)
};
PB_REGISTER(PhInheritedStays);

// Overrides no contact callback at all.
class PhDeaf : public Component {
    PB_COMPONENT(PhDeaf)
};
PB_REGISTER(PhDeaf);

TEST_F(RestingTest, StaysReachEveryComponentThatOverridesThemAndNoOther) {
    GameObject* zone = box(engine, "Zone", Vec3(0), Vec3(2));
    zone->getComponent<BoxCollider>()->isTrigger = true;
    auto* deaf = zone->addComponent<PhDeaf>();
    zone->addComponent<PhInheritedStays>()->stays = true;
    GameObject* mover = box(engine, "Mover", Vec3(0.5f, 0, 0));
    // Overlaps the zone from the start and never moves, so the four steps give one enter and three
    // stays.
    body(mover, 1, true);
    steps(engine, 4);
    EXPECT_EQ(heard(), (Lines{"Zone trigger-enter Mover", "Zone trigger-stay Mover", "Zone trigger-stay Mover",
                              "Zone trigger-stay Mover"}));
    // Both components sit on the same object, so the answer has to come from each component's own
    // class, inherited overrides included.
    EXPECT_FALSE(deaf->hearsTriggerStay());
    EXPECT_TRUE(zone->getComponent<PhInheritedStays>()->hearsTriggerStay());
}

}  // namespace
