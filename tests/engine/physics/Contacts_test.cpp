/*
 * Checks which trigger and collision callbacks are raised, on which side, in what order and how
 * often. Recorders put each callback into one shared list as a line of text, and tests compare
 * that list after a number of steps, clearing it between the phases of a scene. Contacts are found
 * during a step, but disabling a collider or deactivating an object raises the exits at once,
 * inside that call. Destroying waits for the end of the frame, which is why some cases expect one
 * more stay.
 */
#include "PhysicsFixtures.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace pb;
using namespace pbtest;

namespace {

using Lines = std::vector<std::string>;

class ContactsTest : public PhysicsTest {};

// ---- triggers ---------------------------------------------------------------------------------

struct EndCase {
    const char* name;
    std::function<void(Engine&, GameObject* mover)> end;
    // False where the mover's own object is switched off or destroyed: it can't hear the exit,
    // though the zone still does.
    bool moverHearsExit;
    bool atEndOfFrame = false;  // destruction waits for the frame's end, after its fixed step
};

class TriggerEndTest : public ContactsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TriggerEndTest, EnterOnceStayEachStepExitOnce) {
    GameObject* zone = box(engine, "Zone", Vec3(0), Vec3(2));
    zone->getComponent<BoxCollider>()->isTrigger = true;
    // Stay lines are asked for here; tests that leave this unset expect enters and exits alone.
    record(zone)->stays = true;
    GameObject* mover = box(engine, "Mover", Vec3(10, 0, 0));
    // The kinematic body lets the mover meet a trigger at all, and keeps it from falling out of
    // the zone.
    body(mover, 1, true);
    record(mover)->stays = true;
    steps(engine, 2);
    EXPECT_TRUE(heard().empty());

    mover->transform().setPosition(Vec3(0.5f, 0, 0));
    // The first step gives the enters and the next two a stay each, with the zone's line before
    // the mover's every time.
    steps(engine, 3);
    EXPECT_EQ(heard(), (Lines{"Zone trigger-enter Mover", "Mover trigger-enter Zone", "Zone trigger-stay Mover",
                              "Mover trigger-stay Zone", "Zone trigger-stay Mover", "Mover trigger-stay Zone"}));
    heard().clear();
    GetParam().end(engine, mover);
    steps(engine, 3);
    Lines expected;
    // The object still exists during the first of these steps, so that step is one more stay; the
    // exit follows once it is gone.
    if (GetParam().atEndOfFrame) expected = {"Zone trigger-stay Mover", "Mover trigger-stay Zone"};
    expected.push_back("Zone trigger-exit Mover");
    if (GetParam().moverHearsExit) expected.push_back("Mover trigger-exit Zone");
    EXPECT_EQ(heard(), expected);
    // Checked besides the events: a pair left behind would hold on to a collider that has moved
    // off or no longer exists.
    EXPECT_EQ(engine.module<PhysicsWorld>().pairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TriggerEndTest,
    ::testing::Values(
        EndCase{"MovedAway", [](Engine&, GameObject* m) { m->transform().setPosition(Vec3(10, 0, 0)); }, true},
        EndCase{"ColliderDisabled", [](Engine&, GameObject* m) { m->getComponent<BoxCollider>()->setEnabled(false); },
                true},
        EndCase{"ObjectDeactivated", [](Engine&, GameObject* m) { m->setActive(false); }, false},
        EndCase{"ObjectDestroyed", [](Engine& e, GameObject* m) { e.destroy(m); }, false, true},
        EndCase{"ColliderDestroyed", [](Engine& e, GameObject* m) { e.destroy(m->getComponent<BoxCollider>()); }, true,
                true},
        // Without its body the mover is static, and static colliders do not meet triggers.
        EndCase{"BodyRemoved", [](Engine& e, GameObject* m) { e.destroy(m->getComponent<Rigidbody>()); }, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PairCase {
    const char* name;
    // The body can be on either side. For the other object it is tried both simulated and
    // kinematic, since either is enough.
    bool zoneHasBody, otherHasBody, otherKinematic;
    bool reported;
};

class TriggerPairTest : public ContactsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairTest, NeedsABodyOnOneSide) {
    const PairCase& p = GetParam();
    GameObject* zone = box(engine, "Zone", Vec3(0), Vec3(2));
    zone->getComponent<BoxCollider>()->isTrigger = true;
    if (p.zoneHasBody) body(zone, 1, true);
    record(zone);
    GameObject* other = box(engine, "Other", Vec3(0.5f, 0, 0));
    // Without gravity a simulated body stays in the zone for all three steps.
    if (p.otherHasBody) body(other, 1, p.otherKinematic)->useGravity = false;
    steps(engine, 3);
    // One line for three steps: the enter isn't repeated.
    EXPECT_EQ(heard(), p.reported ? Lines{"Zone trigger-enter Other"} : Lines{});
}

INSTANTIATE_TEST_SUITE_P(Pairs, TriggerPairTest,
                         ::testing::Values(PairCase{"StaticAndStatic", false, false, false, false},
                                           PairCase{"StaticAndDynamic", false, true, false, true},
                                           PairCase{"StaticAndKinematic", false, true, true, true},
                                           PairCase{"KinematicAndStatic", true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A character controller standing still in a zone stays in it step after step, however long it
// stands; any change to either of them is heard on the next step.
struct StandCase {
    const char* name;
    std::function<void(GameObject* zone, CharacterController* cc)> change;
    bool stillInside;
};

class StandingInZoneTest : public ContactsTest, public ::testing::WithParamInterface<StandCase> {};

TEST_P(StandingInZoneTest, StaysUntilSomethingChanges) {
    GameObject* zone = box(engine, "Zone", Vec3(0, 1, 0), Vec3(4, 2, 4));
    zone->getComponent<BoxCollider>()->isTrigger = true;
    record(zone)->stays = true;
    GameObject* hero = engine.createObject("Hero");
    hero->transform().setPosition(Vec3(0.5f, 1, 0));
    auto* cc = hero->addComponent<CharacterController>();
    // Makes the hero small: x from 0.2 to 0.8 and y from 0.5 to 1.5, well inside the zone.
    cc->height = 1;
    cc->radius = 0.3f;
    for (int i = 0; i < 40; ++i) {
        // Moves by nothing but still runs each step, as a character's game code would while it
        // stands.
        cc->move(Vec3(0));
        steps(engine, 1);
    }
    // One enter and 39 stays; a missed or doubled step would change the count.
    ASSERT_EQ(heard().size(), 40u);
    EXPECT_EQ(heard().front(), "Zone trigger-enter Hero");
    EXPECT_EQ(heard().back(), "Zone trigger-stay Hero");
    heard().clear();
    GetParam().change(zone, cc);
    cc->move(Vec3(0));
    // A single step: the change must show in the very next one, even after 40 steps in which
    // nothing differed.
    steps(engine, 1);
    EXPECT_EQ(heard(), Lines{GetParam().stillInside ? "Zone trigger-stay Hero" : "Zone trigger-exit Hero"});
}

// The hero spans x from 0.2 to 0.8. Moved by 0.3, the zone still covers -1.7 to 2.3 and keeps it;
// moved to 8, it starts at 6; shrunk to 0.2 wide, it ends at 0.1, just short of the hero.
INSTANTIATE_TEST_SUITE_P(
    Changes, StandingInZoneTest,
    ::testing::Values(
        StandCase{"Nothing", [](GameObject*, CharacterController*) {}, true},
        StandCase{"ZoneMovedALittle",
                  [](GameObject* z, CharacterController*) { z->transform().setPosition(Vec3(0.3f, 1, 0)); }, true},
        StandCase{"ZoneMovedAway",
                  [](GameObject* z, CharacterController*) { z->transform().setPosition(Vec3(8, 1, 0)); }, false},
        StandCase{
            "ZoneShrunkAway",
            [](GameObject* z, CharacterController*) { z->getComponent<BoxCollider>()->size = Vec3(0.2f, 2, 0.2f); },
            false},
        StandCase{"ZoneTurnedAway",
                  [](GameObject* z, CharacterController*) {
                      // The offset swings the box round the object as it turns: after 90 degrees
                      // its middle is 3 m away along -z, and the box covers z from -5 to -1, clear
                      // of the hero near z = 0.
                      z->getComponent<BoxCollider>()->center = Vec3(3, 0, 0);
                      z->transform().setEulerAngles(Vec3(0, 90, 0));
                  },
                  false},
        StandCase{"HeroWalkedOut", [](GameObject*, CharacterController* cc) { cc->move(Vec3(3, 0, 0)); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- collisions -------------------------------------------------------------------------------

class DropTest : public ContactsTest, public ::testing::WithParamInterface<float> {};

TEST_P(DropTest, AFallingBoxHitsTheFloorAtAboutSqrt2gh) {
    const float h = GetParam();
    record(floor(engine));
    // The centre is half a box above its lower face, so that face starts exactly h above the
    // floor.
    GameObject* b = box(engine, "Box", Vec3(0, 0.5f + h, 0));
    body(b);
    PhContactRecorder* rec = record(b);
    steps(engine, 200);
    // One enter a side over the whole run: the box doesn't bounce off and land again.
    EXPECT_EQ(heard(), (Lines{"Floor collision-enter Box", "Box collision-enter Floor"}));
    ASSERT_EQ(enterSpeeds().size(), 2u);
    // For h = 2 this is the root of 39.24, about 6.26 m/s, and the tolerance below is then 0.31 +
    // 0.1 = 0.41 m/s.
    const float expected = std::sqrt(2 * 9.81f * h);
    EXPECT_NEAR(enterSpeeds()[0], expected, 0.05f * expected + 0.1f);
    // Both sides must be told the same speed, whichever of them asks.
    EXPECT_FLOAT_EQ(enterSpeeds()[0], enterSpeeds()[1]);
    // The box sees itself moving down onto a floor whose normal points up at it.
    EXPECT_LT(rec->lastEnter.relativeVelocity.y, 0);
    ASSERT_FALSE(rec->lastEnter.contacts.empty());
    EXPECT_NEAR(rec->lastEnter.contacts[0].normal.y, 1, 1e-3);
    EXPECT_NEAR(rec->lastEnter.contacts[0].point.y, 0, 0.2f);
    EXPECT_EQ(rec->lastEnter.gameObject->name(), "Floor");
    // The floor has no body, so the collision carries a null one: callbacks must check before
    // using it.
    EXPECT_EQ(rec->lastEnter.rigidbody, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Heights, DropTest, ::testing::Values(0.5f, 2.0f, 5.0f), [](const auto& info) {
    // Decimetres, because 0.5 m would have no whole number of metres to put in a test name.
    return "Drop" + std::to_string(int(std::lround(info.param * 10))) + "dm";
});

TEST_F(ContactsTest, CollisionStaysEachStepWhileResting) {
    floor(engine);
    // Starts 1 cm up, so that it lands gently and is at rest within the first five steps.
    GameObject* b = box(engine, "Box", Vec3(0, 0.51f, 0));
    body(b);
    record(b)->stays = true;
    steps(engine, 5);
    heard().clear();
    steps(engine, 10);
    // Ten copies of the same line: one stay for each step, and no exit or new enter from a box
    // that jitters.
    EXPECT_EQ(heard(), Lines(10, "Box collision-stay Floor"));
}

TEST_F(ContactsTest, DisablingAColliderEndsItsCollisions) {
    record(floor(engine));
    GameObject* b = box(engine, "Box", Vec3(0, 0.51f, 0));
    body(b);
    record(b);
    steps(engine, 5);
    heard().clear();
    b->getComponent<BoxCollider>()->setEnabled(false);
    // No step has run since the collider was switched off: the exits come from within setEnabled.
    EXPECT_EQ(heard(), (Lines{"Floor collision-exit Box", "Box collision-exit Floor"}));
    steps(engine, 5);
    // Still two: later steps don't report the same end again.
    EXPECT_EQ(heard().size(), 2u);
}

TEST_F(ContactsTest, KinematicOrStaticPairsRaiseNoCollisions) {
    floor(engine);
    // Sinks 10 cm into the floor and also overlaps the wall below, so the pairs really touch and
    // the silence comes from their kinds.
    GameObject* k = box(engine, "Kin", Vec3(0, 0.4f, 0));
    body(k, 1, true);
    record(k);
    GameObject* s = box(engine, "Wall", Vec3(0.5f, 0.5f, 0));
    record(s);
    steps(engine, 5);
    EXPECT_TRUE(heard().empty());
}

TEST_F(ContactsTest, ReachTheColliderObjectAndItsBodyObjectEnabledOrNot) {
    floor(engine);
    GameObject* cart = engine.createObject("Cart");
    cart->transform().setPosition(Vec3(0, 1, 0));
    body(cart);
    // A disabled component still hears contacts here, so switching one off is no way to mute it.
    record(cart)->setEnabled(false);
    GameObject* wheel = engine.createObject("Wheel", cart);
    // The wheel's collider has no body of its own and counts as part of the cart's, so both
    // objects are told, the collider's first.
    wheel->transform().setLocalPosition(Vec3(0, -0.3f, 0));
    wheel->addComponent<SphereCollider>()->radius = 0.5f;
    record(wheel);
    // On the body's own object, one component hears each contact once.
    GameObject* crate = box(engine, "Crate", Vec3(3, 1, 0));
    body(crate);
    record(crate);
    // The wheel's lowest point starts 0.2 m up and the crate's 0.5 m, so the wheel lands first,
    // and the list below relies on that order.
    steps(engine, 100);
    EXPECT_EQ(heard(),
              (Lines{"Wheel collision-enter Floor", "Cart collision-enter Floor", "Crate collision-enter Floor"}));
}

TEST_F(ContactsTest, InactiveObjectsHearNothingButTheOtherSideDoes) {
    GameObject* zone = box(engine, "Zone", Vec3(0), Vec3(2));
    zone->getComponent<BoxCollider>()->isTrigger = true;
    record(zone);
    GameObject* carrier = engine.createObject("Carrier");
    body(carrier, 1, true);
    record(carrier);
    // The collider is on the child while the body is on the carrier, so one overlap reaches three
    // recorders.
    GameObject* hook = box(engine, "Hook", Vec3(0), Vec3(1), carrier);
    record(hook);
    steps(engine, 2);
    EXPECT_EQ(heard(), (Lines{"Zone trigger-enter Hook", "Hook trigger-enter Zone", "Carrier trigger-enter Zone"}));
    heard().clear();
    carrier->setActive(false);
    // Raised inside setActive, before any step. Hook and Carrier are inactive by then, and the
    // zone alone hears the end.
    EXPECT_EQ(heard(), (Lines{"Zone trigger-exit Hook"}));
}

// Switches off every collider that enters its trigger, from inside the callback.
class PhSwitchOff : public Component {
    PB_COMPONENT(PhSwitchOff)
public:
    // Ends the contact while its enter is still being delivered, so the exits are raised from
    // inside this call.
    void onTriggerEnter(Collider& other) override { other.setEnabled(false); }
};
PB_REGISTER(PhSwitchOff);

TEST_F(ContactsTest, CallbacksMayDisableWhatTheyTouch) {
    GameObject* zone = box(engine, "Zone", Vec3(0), Vec3(2));
    zone->getComponent<BoxCollider>()->isTrigger = true;
    record(zone);
    // Added after the recorder, and the expected lines have the recorder's enter before the exits
    // that this component causes.
    zone->addComponent<PhSwitchOff>();
    for (int i = 0; i < 3; ++i) {
        GameObject* b = ball(engine, "Ball" + std::to_string(i), Vec3(0.3f * i, 0, 0));
        body(b, 1, true);
        record(b);
    }
    // The balls record too, yet no ball logs an enter: its collider is already off when its side's
    // turn comes.
    steps(engine, 3);
    // Each enter is answered by its exit at once; the other balls' enters still come.
    EXPECT_EQ(heard(), (Lines{"Zone trigger-enter Ball0", "Zone trigger-exit Ball0", "Ball0 trigger-exit Zone",
                              "Zone trigger-enter Ball1", "Zone trigger-exit Ball1", "Ball1 trigger-exit Zone",
                              "Zone trigger-enter Ball2", "Zone trigger-exit Ball2", "Ball2 trigger-exit Zone"}));
    // Pairs ended in the middle of delivery must be gone as well, not merely silent.
    EXPECT_EQ(engine.module<PhysicsWorld>().pairCount(), 0u);
}

}  // namespace
