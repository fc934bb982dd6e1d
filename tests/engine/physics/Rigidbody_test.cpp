/*
 * Moves bodies by gravity, velocity, forces and kinematic placement and compares the outcome with
 * what the step formula gives: velocity first, then position, at 0.02 s a step. Fields such as
 * velocity, drag and isKinematic are written directly, and the results are mostly read after a
 * step has taken the change up, while impulses, sleep() and wakeUp() are read back at once.
 * Further tests add, move and remove colliders and bodies while the scene runs. The last one plays
 * the same scene twice and expects identical results.
 */
#include "PhysicsFixtures.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace pb;
using namespace pbtest;

namespace {

class RigidbodyTest : public PhysicsTest {};

float y(GameObject* g) { return g->transform().position().y; }

TEST_F(RigidbodyTest, FallsUnderGravityOnceEachFixedStep) {
    GameObject* b = box(engine, "B", Vec3(0, 100, 0));
    body(b);
    steps(engine, 50);
    // v += g dt, then x += v dt: after n steps the drop is g dt^2 n(n+1)/2.
    EXPECT_NEAR(y(b), 100 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3);
    EXPECT_NEAR(b->getComponent<Rigidbody>()->velocity.y, -9.81f * 1.0f, 1e-3);
}

TEST_F(RigidbodyTest, NoGravityOrNoGameTimeMeansNoFall) {
    GameObject* still = box(engine, "Still", Vec3(0, 10, 0));
    body(still)->useGravity = false;
    GameObject* paused = box(engine, "Paused", Vec3(5, 10, 0));
    body(paused);
    steps(engine, 10);
    EXPECT_FLOAT_EQ(y(still), 10);
    // Taken after ten steps of falling, so the time scale of 0 has to stop a body that is already
    // moving.
    float before = y(paused);
    engine.setTimeScale(0);
    steps(engine, 10);
    EXPECT_FLOAT_EQ(y(paused), before);
}

TEST_F(RigidbodyTest, VelocityForcesAndImpulses) {
    GameObject* g = box(engine, "B", Vec3(0, 10, 0));
    Rigidbody* rb = body(g, 2);
    rb->useGravity = false;
    steps(engine, 1);
    rb->setVelocity(Vec3(1, 0, 0));
    steps(engine, 50);
    // 1 m/s for 50 steps of 0.02 s.
    EXPECT_NEAR(g->transform().position().x, 1.0f, 1e-3);

    rb->velocity = Vec3(0);  // a field write reaches the body too
    rb->addForce(Vec3(0, 0, 10), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity.z, 5.0f, 1e-4);  // 10 N s on 2 kg, at once
    rb->addForce(Vec3(0, 0, 10));             // 10 N over one step
    steps(engine, 1);
    // 10 N for 0.02 s on 2 kg adds 0.1 m/s to the 5 from the impulse. A force that stayed on or
    // was applied twice would show here.
    EXPECT_NEAR(rb->velocity.z, 5.0f + 10 / 2.0f * 0.02f, 1e-4);
    EXPECT_NEAR(rb->velocity.x, 0.0f, 1e-5);

    // Off centre the push turns the body: up at +x spins it about +z.
    rb->addForceAtPosition(Vec3(0, 1, 0), g->transform().position() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
    // Arm (0.5, 0, 0) crossed with push (0, 1, 0) is (0, 0, 0.5), a turn about +z. It is read
    // without a step because an impulse acts at once.
    EXPECT_GT(rb->angularVelocity.z, 0.1f);
}

TEST_F(RigidbodyTest, DragSlowsItDown) {
    GameObject* g = box(engine, "B", Vec3(0, 10, 0));
    Rigidbody* rb = body(g);
    rb->useGravity = false;
    rb->drag = 1;
    rb->setVelocity(Vec3(10, 0, 0));
    steps(engine, 50);
    // v *= 1 - drag dt each step.
    EXPECT_NEAR(rb->velocity.x, 10 * std::pow(0.98f, 50.0f), 0.05f);
}

TEST_F(RigidbodyTest, ComesToRestSleepsAndWakes) {
    floor(engine);
    GameObject* g = box(engine, "B", Vec3(0, 0.6f, 0));
    Rigidbody* rb = body(g);
    steps(engine, 300);
    EXPECT_NEAR(y(g), 0.5f, 0.02f);
    EXPECT_TRUE(rb->isSleeping());
    rb->wakeUp();
    // No step lies between the calls and the checks: sleep() and wakeUp() must show at once.
    EXPECT_FALSE(rb->isSleeping());
    rb->sleep();
    EXPECT_TRUE(rb->isSleeping());
    // Asleep in the air it stays put until woken.
    g->transform().setPosition(Vec3(0, 5, 0));
    // The move is taken up by a step before sleep() is called, so the height read next is the one
    // at which the body really fell asleep.
    steps(engine, 1);
    rb->sleep();
    const float asleep = y(g);
    steps(engine, 10);
    EXPECT_FLOAT_EQ(y(g), asleep);
    rb->wakeUp();
    steps(engine, 10);
    // Ten steps from rest drop it by about 0.22 m, well past the 0.1 m asked for.
    EXPECT_LT(y(g), asleep - 0.1f);
}

TEST_F(RigidbodyTest, KinematicFollowsItsTransformAndCarriesWhatRestsOnIt) {
    GameObject* lift = box(engine, "Lift", Vec3(0, 0, 0), Vec3(4, 1, 4));
    body(lift, 1, true);
    GameObject* crate = box(engine, "Crate", Vec3(0, 1.0f, 0));
    body(crate);
    steps(engine, 50);
    // The lift is 1 high around y 0, so its top is at 0.5 and the crate's centre at 1.
    EXPECT_NEAR(y(crate), 1.0f, 0.02f);
    for (int i = 1; i <= 50; ++i) {
        // 2 cm a step is 1 m/s, slow enough for the crate to stay on. After 50 steps the lift has
        // risen by 1 m and the crate with it, from 1 to 2.
        lift->transform().setPosition(Vec3(0, 0.02f * i, 0));
        steps(engine, 1);
    }
    EXPECT_FLOAT_EQ(y(lift), 1.0f);
    EXPECT_NEAR(y(crate), 2.0f, 0.05f);
}

TEST_F(RigidbodyTest, KinematicCanBeToggledWhileRunning) {
    GameObject* g = box(engine, "B", Vec3(0, 50, 0));
    Rigidbody* rb = body(g);
    steps(engine, 10);
    rb->isKinematic = true;
    steps(engine, 1);
    // Read after the step that takes up the switch, so the fall before it does not count.
    const float held = y(g);
    steps(engine, 20);
    EXPECT_FLOAT_EQ(y(g), held);
    // Holding the body discards the speed it had gathered. The formula below relies on this, as it
    // starts from zero speed.
    EXPECT_EQ(rb->velocity, Vec3(0));
    rb->isKinematic = false;
    steps(engine, 10);
    // From rest again: g dt^2 n(n+1)/2.
    EXPECT_NEAR(y(g), held - 9.81f * 0.02f * 0.02f * 55, 1e-3);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesAStaticColliderThatOthersLandOn) {
    GameObject* shelf = box(engine, "Shelf", Vec3(0, 5, 0), Vec3(4, 1, 4));
    Rigidbody* rb = body(shelf);
    rb->useGravity = false;
    steps(engine, 2);
    engine.destroy(rb);
    // The removal is checked after a step, by which time the collider must have gone over to
    // standing on its own.
    steps(engine, 1);
    EXPECT_EQ(shelf->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(shelf->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    GameObject* b = ball(engine, "Ball", Vec3(0, 7, 0));
    body(b);
    steps(engine, 150);
    EXPECT_NEAR(y(b), 6.0f, 0.05f);
    // The shelf has to be static now: a body without gravity would have been pushed down by the
    // ball.
    EXPECT_FLOAT_EQ(y(shelf), 5);
}

TEST_F(RigidbodyTest, AColliderReparentedUnderABodyMovesWithItAndBackWhenUnparented) {
    GameObject* cart = box(engine, "Cart", Vec3(0, 50, 0));
    Rigidbody* rb = body(cart);
    GameObject* crate = box(engine, "Crate", Vec3(3, 50, 0));
    steps(engine, 1);
    auto* crateCollider = crate->getComponent<BoxCollider>();
    EXPECT_EQ(crateCollider->attachedRigidbody(), nullptr);

    crate->transform().setParent(&cart->transform());
    steps(engine, 20);
    EXPECT_EQ(crateCollider->attachedRigidbody(), rb);
    // The fall starts when the crate gets its parent: the cart's 20 further steps take it more
    // than 0.8 m down, and the crate must keep level with it.
    EXPECT_LT(y(crate), 49.5f);
    EXPECT_NEAR(y(crate), y(cart), 0.01f);
    // A line cast now reports the crate as part of the cart.
    RaycastHit hit;
    Vec3 at = crate->transform().position();
    // The line starts 5 above the crate's centre and ends in it, so it has to cross the top face.
    ASSERT_TRUE(lineCast(engine, at + Vec3(0, 5, 0), at, hit));
    EXPECT_EQ(hit.collider, crateCollider);
    EXPECT_EQ(hit.rigidbody, rb);

    crate->transform().setParent(nullptr);
    steps(engine, 1);
    // Read once the step has detached the collider; from here on the crate must not move at all,
    // while the cart falls on.
    const float left = y(crate);
    steps(engine, 20);
    EXPECT_EQ(crateCollider->attachedRigidbody(), nullptr);
    EXPECT_FLOAT_EQ(y(crate), left);
    EXPECT_LT(y(cart), left - 1);
}

// Takes colliders off a falling body in turn by destroying a component, disabling one,
// deactivating its object and destroying the object. Steps run between most changes, so each meets
// a live simulation.
TEST_F(RigidbodyTest, CollidersComeAndGoOnARunningBody) {
    floor(engine);
    GameObject* cart = box(engine, "Cart", Vec3(0, 3, 0));
    body(cart);
    GameObject* arm = box(engine, "Arm", Vec3(1, 3, 0), Vec3(1), cart);
    GameObject* leg = box(engine, "Leg", Vec3(-1, 3, 0), Vec3(1), cart);
    steps(engine, 10);
    engine.destroy(arm->getComponent<BoxCollider>());
    steps(engine, 5);
    leg->getComponent<BoxCollider>()->setEnabled(false);
    steps(engine, 5);
    leg->getComponent<BoxCollider>()->setEnabled(true);
    leg->setActive(false);
    steps(engine, 5);
    leg->setActive(true);
    // Reactivated and destroyed with no step between, so the returning collider must not outlive
    // its object.
    engine.destroy(leg);
    steps(engine, 200);
    // What is left, the cart's own box, rests on the floor.
    EXPECT_NEAR(y(cart), 0.5f, 0.05f);
    // The floor and the cart's own box.
    EXPECT_EQ(engine.module<PhysicsWorld>().colliderCount(), 2u);
}

TEST_F(RigidbodyTest, SameInputsGiveTheSameResults) {
    auto run = [] {
        Engine e;
        // The list is shared by all engines, so lines from the run before would otherwise end up
        // in this one.
        heard().clear();
        floor(e);
        std::vector<GameObject*> items;
        // Balls and boxes alternate, 1.1 apart in height and slightly off to the side, so they
        // land on one another and tumble instead of stacking neatly.
        for (int i = 0; i < 12; ++i) {
            GameObject* g = i % 2
                                ? box(e, "B" + std::to_string(i), Vec3(0.3f * (i % 3), 1 + 1.1f * i, 0.2f * (i % 4)))
                                : ball(e, "S" + std::to_string(i), Vec3(0.2f * (i % 3), 1 + 1.1f * i, 0.1f * (i % 5)));
            body(g);
            record(g);
            items.push_back(g);
        }
        steps(e, 200);
        std::vector<float> out;
        for (GameObject* g : items) {
            Vec3 p = g->transform().position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        // make_pair stores a copy of the lines, so the clear at the start of the second run leaves
        // the first result alone.
        return std::make_pair(out, heard());
    };
    auto first = run();
    auto second = run();
    // Compared exactly, without a tolerance: the same input must give the same bits, not just
    // close positions.
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    // Two empty lists would be equal as well, so this makes sure that contacts were really
    // compared.
    EXPECT_FALSE(first.second.empty());
}

}  // namespace
