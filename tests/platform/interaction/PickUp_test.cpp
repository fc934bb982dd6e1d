/*
 * Puts a vase with a collider, a body and a PickUp beside a separate holder, and checks how the
 * hold begins, follows and ends. While held, the body is kinematic and the vase keeps its offset
 * from the holder. The hold ends through putDown, disabling the component or destroying the
 * holder, and the body's earlier kinematic flag comes back.
 */
#include "platform/interaction/PickUp.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

class PickUpTest : public ::testing::Test {
protected:
    PickUpTest() {
        GameObject* v = engine.createObject("vase");
        v->transform().setPosition(Vec3(1, 0.5f, 0));
        v->addComponent<BoxCollider>();
        rb = v->addComponent<Rigidbody>();
        pick = v->addComponent<PickUp>();
        pick->offset = Vec3(0, 0.3f, 0.2f);
        holder = engine.createObject("holder");
        holder->transform().setPosition(Vec3(-2, 0, 3));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    pbtest::QuietLog quiet;
    Engine engine;
    Rigidbody* rb = nullptr;
    PickUp* pick = nullptr;
    GameObject* holder = nullptr;
};

TEST_F(PickUpTest, AHeldObjectFollowsItsHolderWithoutFallingAndDropsWhenPutDown) {
    ASSERT_TRUE(pick->pickUp(holder));
    EXPECT_TRUE(pick->isHeld());
    EXPECT_TRUE(rb->isKinematic);
    holder->transform().setPosition(Vec3(4, 1, 4));
    frames(30);
    const Vec3 at = pick->transform().position();
    // The holder is unrotated at (4, 1, 4), so the offset (0, 0.3, 0.2) puts the vase at (4, 1.3,
    // 4.2); falling during the 30 frames would show in y.
    EXPECT_NEAR(at.x, 4, 1e-4);
    EXPECT_NEAR(at.y, 1.3, 1e-4);
    EXPECT_NEAR(at.z, 4.2, 1e-4);
    EXPECT_FALSE(pick->pickUp(engine.createObject("second holder"))) << "one holder at a time";

    pick->putDown();
    EXPECT_FALSE(pick->isHeld());
    EXPECT_FALSE(rb->isKinematic);
    frames(30);
    EXPECT_LT(pick->transform().position().y, 1.0f) << "put down, it falls again";
}

TEST_F(PickUpTest, SwitchedOffItLetsGoAndCannotBeTaken) {
    ASSERT_TRUE(pick->pickUp(holder));
    pick->setEnabled(false);
    EXPECT_FALSE(pick->isHeld());
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_FALSE(pick->pickUp(holder));
    EXPECT_FALSE(pick->isHeld());
}

TEST_F(PickUpTest, AKinematicObjectStaysKinematicAfterBeingPutDown) {
    // Set before the pick-up, so putDown has to restore the earlier value and not merely clear the
    // flag.
    rb->isKinematic = true;
    ASSERT_TRUE(pick->pickUp(holder));
    pick->putDown();
    EXPECT_TRUE(rb->isKinematic);
}

TEST_F(PickUpTest, TheObjectDropsWhenItsHolderGoes) {
    ASSERT_TRUE(pick->pickUp(holder));
    engine.destroy(holder);
    frames(2);
    EXPECT_FALSE(pick->isHeld());
    EXPECT_FALSE(rb->isKinematic);
}

}  // namespace
