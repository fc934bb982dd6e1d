// A crowd of bodies piled in one place: the world keeps each mover's partners bounded, so the
// cost and memory of a pile grow with its size, and the pile still rests on what is under it.
#include "PhysicsFixtures.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

using namespace pb;
using namespace pbtest;

namespace {

class CrowdingTest : public PhysicsTest {
protected:
    // `n` balls of radius 0.5 resting on the floor, all centred within a few centimetres of each other.
    std::vector<Rigidbody*> pile(int n) {
        std::vector<Rigidbody*> out;
        for (int i = 0; i < n; ++i) {
            const float a = static_cast<float>(i) * 2.4f;
            GameObject* g =
                ball(engine, "Ball" + std::to_string(i),
                     Vec3(0.03f * std::cos(a), 0.5f + 0.0005f * static_cast<float>(i), 0.03f * std::sin(a)));
            out.push_back(body(g));
        }
        return out;
    }
    int bulletPairs() { return engine.module<PhysicsWorld>().bullet().getPairCache()->getNumOverlappingPairs(); }
};

TEST_F(CrowdingTest, ThousandsOfOverlappingBodiesKeepTheirPairsInProportionAndStayAboveTheFloor) {
    floor(engine);
    const int n = 3000;
    std::vector<Rigidbody*> balls = pile(n);
    steps(engine, 3);
    // Every ball keeps its pair with the floor; among themselves each has a bounded few.
    EXPECT_GE(bulletPairs(), n);
    EXPECT_LE(bulletPairs(), n + n * PhysicsWorld::kMaxMovingPairs / 2);
    for (Rigidbody* rb : balls) ASSERT_GT(rb->transform().position().y, 0.0f) << rb->name();
}

TEST_F(CrowdingTest, ASmallPileKeepsEveryPair) {
    floor(engine);
    const int n = 20;
    pile(n);
    steps(engine);
    EXPECT_EQ(bulletPairs(), n + n * (n - 1) / 2);
}

TEST_F(CrowdingTest, PartnersThatLeaveMakeRoomForOthers) {
    // A big ball with more small ones around its upper half than it may take on; the small ones
    // do not touch each other, and nothing falls.
    GameObject* big = ball(engine, "Big", Vec3(0), 3);
    Rigidbody* bigBody = body(big);
    bigBody->useGravity = false;
    const int n = PhysicsWorld::kMaxMovingPairs + 10;
    std::vector<GameObject*> small;
    for (int i = 0; i < n; ++i) {
        const float y = 1 - (static_cast<float>(i) + 0.5f) / static_cast<float>(n);  // upper half, evenly
        const float r = std::sqrt(1 - y * y), a = static_cast<float>(i) * 2.39996f;
        small.push_back(
            ball(engine, "Small" + std::to_string(i), 3.1f * Vec3(r * std::cos(a), y, r * std::sin(a)), 0.2f));
        body(small.back())->useGravity = false;
    }
    steps(engine);
    ASSERT_EQ(bulletPairs(), PhysicsWorld::kMaxMovingPairs);
    // Twenty leave, and the big ball moves a little towards the rest (Bullet looks for new pairs
    // of what moved): every one left now pairs with it, those turned away before too.
    for (int i = 0; i < 20; ++i) engine.destroy(small[i]);
    steps(engine);
    big->transform().setPosition(Vec3(0, 0.3f, 0));
    steps(engine);
    EXPECT_EQ(bulletPairs(), n - 20);
}

}  // namespace
