/*
 * Casts lines and rays through small scenes of boxes, balls and capsules and checks which collider
 * is met, how far off, and what is passed over: triggers, masked layers and a shape the line
 * starts in. One test also compares 4000 lines with Bullet's ray test on the same world. The last
 * one takes a mark with castStamp, changes the scene, runs a step and asks castsChangedWithin
 * about a region. Each test or case builds its own engine, so no scene carries over to the next.
 */
#include "PhysicsFixtures.h"
#include "engine/physics/CapsuleCollider.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace pb;
using namespace pbtest;

namespace {

// Becomes a box 4 wide, 4 high and 1 thick centred at z, so the face towards the origin lies at z
// - 0.5: a wall at 5 is met at 4.5.
struct Wall {
    const char* name;
    float z;
    bool trigger = false;
    int layer = 0;
};

// An empty hit means the cast must find nothing, and distance is then not looked at.
struct CastCase {
    const char* name;
    std::vector<Wall> walls;
    float reach;  // the cast goes from the origin to (0, 0, reach)
    uint32_t mask;
    std::optional<std::string> hit;
    float distance = 0;
};

class LineCastTest : public ::testing::TestWithParam<CastCase> {};

// No frame runs between building the walls and casting, so the cast has to see colliders, trigger
// flags and layers as they were just set.
TEST_P(LineCastTest, FirstSolidHit) {
    const CastCase& c = GetParam();
    Engine engine;
    for (const Wall& w : c.walls) {
        GameObject* g = box(engine, w.name, Vec3(0, 0, w.z), Vec3(4, 4, 1));
        g->getComponent<BoxCollider>()->isTrigger = w.trigger;
        g->setLayer(w.layer);
    }
    RaycastHit hit;
    const bool found = lineCast(engine, Vec3(0), Vec3(0, 0, c.reach), hit, c.mask);
    ASSERT_EQ(found, c.hit.has_value());
    // The overload that reports no details must give the same answer as the one that fills a hit.
    EXPECT_EQ(lineCast(engine, Vec3(0), Vec3(0, 0, c.reach), c.mask), found);
    if (!found) return;
    EXPECT_EQ(hit.collider->name(), *c.hit);
    // The line runs from the origin along +z, so the distance and the z of the point are the same
    // number, and the face that is met looks back along -z.
    EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

// "Miss" reaches 4, short of the near face at 4.5. "FirstOfTwo" lists the far wall first, so the
// order of creation cannot pass for the order along the line. The masks use layer 3: ~(1u << 3)
// takes every layer but that one, 1u << 3 takes it alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineCastTest,
    ::testing::Values(CastCase{"Hit", {{"Wall", 5}}, 10, kAllLayers, "Wall", 4.5f},
                      CastCase{"Miss", {{"Wall", 5}}, 4, kAllLayers, std::nullopt},
                      CastCase{"TriggerIgnored", {{"Zone", 3, true}, {"Wall", 5}}, 10, kAllLayers, "Wall", 4.5f},
                      CastCase{"OnlyATrigger", {{"Zone", 3, true}}, 10, kAllLayers, std::nullopt},
                      CastCase{"FirstOfTwo", {{"Far", 8}, {"Near", 5}}, 10, kAllLayers, "Near", 4.5f},
                      CastCase{"MaskedOut", {{"Near", 5, false, 3}, {"Far", 8}}, 10, ~(1u << 3), "Far", 7.5f},
                      CastCase{"OnlyThatLayer", {{"Near", 5}, {"Far", 8, false, 3}}, 10, 1u << 3, "Far", 7.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RaycastTest, StopsAtItsMaximumDistance) {
    Engine engine;
    box(engine, "Wall", Vec3(0, 0, 5), Vec3(4, 4, 1));
    RaycastHit hit;
    // The direction has length 2, yet the limit counts in world units: 4 stops short of the face
    // at 4.5, where 4 lengths of the direction would have reached 8. For the same reason the
    // distance below is 4.5 and not 2.25.
    EXPECT_FALSE(raycast(engine, Vec3(0), Vec3(0, 0, 2), hit, 4.0f));
    ASSERT_TRUE(raycast(engine, Vec3(0), Vec3(0, 0, 2), hit, 5.0f));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    ASSERT_TRUE(raycast(engine, Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_FALSE(raycast(engine, Vec3(0), Vec3(0, 0, -1), hit));
}

TEST(RaycastTest, ReportsTheChildColliderOfABody) {
    Engine engine;
    GameObject* cart = box(engine, "Cart", Vec3(0, 0, 10));
    Rigidbody* rb = body(cart);
    // Without gravity the step leaves the cart where it was put, and the distances below hold.
    rb->useGravity = false;
    // The position is in world space although the cart is the parent: the bumper is centred at z =
    // 8 and is 0.5 thick, so its near face is at 7.75. The hit names the child's own collider but
    // the body of the parent.
    GameObject* bumper = box(engine, "Bumper", Vec3(0, 0, 8), Vec3(2, 2, 0.5f), cart);
    steps(engine, 1);
    RaycastHit hit;
    ASSERT_TRUE(raycast(engine, Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, bumper->getComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 7.75f, 1e-3);
    // Behind the cart, the cart's own box is first.
    ASSERT_TRUE(raycast(engine, Vec3(0, 0, 20), Vec3(0, 0, -1), hit));
    EXPECT_EQ(hit.collider, cart->getComponent<BoxCollider>());
}

// Lines from all around and from inside boxes (turned and thin), balls, capsules along each axis
// and a body of two pieces, against Bullet's own ray test of the same world: the same object at
// the same fraction, or both miss. Half of them start near a shape's middle, many inside it.
TEST(LineCastAgreesWithBullet, OverEveryKindOfShape) {
    pbtest::QuietLog quiet;
    Engine engine;
    GameObject* turned = box(engine, "Turned", Vec3(0, 0, 0), Vec3(1.2f, 0.5f, 0.8f));
    turned->transform().setEulerAngles(Vec3(20, 35, -10));
    box(engine, "Thin", Vec3(3, 0, 0), Vec3(1, 1, 0.05f));
    ball(engine, "Ball", Vec3(-3, 0, 0), 0.6f);
    const CapsuleAxis axes[] = {CapsuleAxis::X, CapsuleAxis::Y, CapsuleAxis::Z};
    // One capsule for each axis, at x = -3, 0 and 3, all tilted by 15 degrees and turned by 0, 25
    // and 50, so that none lies along a world axis.
    for (int i = 0; i < 3; ++i) {
        GameObject* g = engine.createObject("Capsule " + std::to_string(i));
        g->transform().setPosition(Vec3(-3 + 3.0f * i, 0, 3));
        g->transform().setEulerAngles(Vec3(0, 25.0f * i, 15));
        auto* c = g->addComponent<CapsuleCollider>();
        c->radius = 0.3f;
        c->height = 1.4f;
        c->direction = axes[i];
    }
    GameObject* cart = box(engine, "Cart", Vec3(0, 0, -3), Vec3(1, 0.4f, 1));
    body(cart)->useGravity = false;
    box(engine, "Bumper", Vec3(0.8f, 0, -3), Vec3(0.3f, 0.6f, 1.2f), cart)->transform().setEulerAngles(Vec3(0, 30, 0));
    steps(engine, 1);

    btCollisionWorld& world = engine.module<PhysicsWorld>().bullet();
    // A fixed seed, so a line that fails can be met again by its index. The unsigned product wraps
    // at 2^32 by definition. The upper 24 bits are kept because a float holds each such integer
    // exactly; divided by 2^24 they give a fraction from 0 up to but not including 1.
    uint32_t seed = 12345;
    auto random = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        Vec3 from(random(-5, 5), random(-1.5f, 1.5f), random(-5, 5));
        // The shapes stand at multiples of 3 in x and z, apart from the bumper. Odd lines snap
        // their start to the nearest such spot and add half of what rounding to whole numbers
        // leaves, at most 0.25 each way: (2.6, 0.4, -3.8) becomes (3, 0, -3) + (-0.2, 0.2, 0.1) =
        // (2.8, 0.2, -2.9).
        if (i % 2)
            from = Vec3(std::round(from.x / 3) * 3, 0, std::round(from.z / 3) * 3) + (from - glm::round(from)) * 0.5f;
        const Vec3 to(random(-5, 5), random(-1.5f, 1.5f), random(-5, 5));
        btCollisionWorld::ClosestRayResultCallback bullet(btVector3(from.x, from.y, from.z),
                                                          btVector3(to.x, to.y, to.z));
        world.rayTest(bullet.m_rayFromWorld, bullet.m_rayToWorld, bullet);
        RaycastHit hit;
        const bool ours = lineCast(engine, from, to, hit);
        ASSERT_EQ(ours, bullet.hasHit()) << "line " << i;
        if (!ours) continue;
        ++hits;
        // The cart and its bumper are two pieces of one body, and Bullet's callback keeps no index
        // of the piece it met, hence the -1. So the collider is compared only where no rigid body
        // was hit; the distance is compared for both.
        if (!hit.rigidbody) {
            EXPECT_EQ(hit.collider, PhysicsWorld::colliderOf(bullet.m_collisionObject, -1)) << "line " << i;
        }
        // Bullet gives the hit as a fraction of the whole line, which times the line's length is a
        // distance.
        EXPECT_FLOAT_EQ(hit.distance, glm::length(to - from) * bullet.m_closestHitFraction) << "line " << i;
    }
    EXPECT_GT(hits, 400);  // the lines do meet the shapes
}

// A line that starts inside a shape passes out of it and stops at the wall beyond.
TEST(LineCastFromInside, PassesOutOfTheShapeItStartsIn) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> make;  // a shape about the origin
    };
    const Case cases[] = {
        {"box", [](Engine& e) { box(e, "Start", Vec3(0), Vec3(1, 1, 1)); }},
        {"ball", [](Engine& e) { ball(e, "Start", Vec3(0), 0.5f); }},
        {"capsule",
         [](Engine& e) {
             auto* c = e.createObject("Start")->addComponent<CapsuleCollider>();
             c->radius = 0.3f;
             c->height = 1.8f;
         }},
        {"body", [](Engine& e) { body(ball(e, "Start", Vec3(0), 0.5f), 1, true); }},
    };
    // The line starts at (0, 0.2, 0.1), which is inside every one of the shapes, and stays at
    // height 0.2. The wall's near face is at z = 4.5, so the distance is 4.5 - 0.1 = 4.4. The
    // "body" case is kinematic, so the step does not let it fall.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pbtest::QuietLog quiet;
        Engine engine;
        c.make(engine);
        box(engine, "Wall", Vec3(0, 0, 5), Vec3(4, 4, 1));
        steps(engine, 1);
        RaycastHit hit;
        ASSERT_TRUE(lineCast(engine, Vec3(0, 0.2f, 0.1f), Vec3(0, 0.2f, 10), hit));
        EXPECT_EQ(hit.collider->name(), "Wall");
        EXPECT_NEAR(hit.distance, 4.4f, 1e-3);
        // From outside, the shape is the first thing met.
        ASSERT_TRUE(lineCast(engine, Vec3(0, 0.2f, -3), Vec3(0, 0.2f, 10), hit));
        EXPECT_EQ(hit.collider->name(), "Start");
    }
}

// Whether casts within a box may find something new since a mark: only changes to solids that
// touch the box count, and changes too many to have been listed count as touching it.
TEST(CastsChangedWithin, OnlyChangesToSolidsInTheBoxCount) {
    struct Case {
        const char* name;
        std::function<void(Engine&, GameObject* near, GameObject* far)> change;
        bool changed;
    };
    // The region asked about spans z from -3 to 4 near the axis; the near box at z = 3 is in it,
    // the far one at x = 40 is not. A move counts for the place left as well as the place reached,
    // so moving the near box out is a change too.
    const Case cases[] = {
        {"nothing", [](Engine&, GameObject*, GameObject*) {}, false},
        {"far box moved", [](Engine&, GameObject*, GameObject* f) { f->transform().setPosition(Vec3(40, 0, 1)); },
         false},
        {"near box moved", [](Engine&, GameObject* n, GameObject*) { n->transform().setPosition(Vec3(0, 0, 2.5f)); },
         true},
        {"near box moved out", [](Engine&, GameObject* n, GameObject*) { n->transform().setPosition(Vec3(40, 5, 0)); },
         true},
        {"far box moved in", [](Engine&, GameObject*, GameObject* f) { f->transform().setPosition(Vec3(0, 0, -2)); },
         true},
        {"near box resized",
         [](Engine&, GameObject* n, GameObject*) { n->getComponent<BoxCollider>()->size = Vec3(2); }, true},
        {"near box disabled",
         [](Engine&, GameObject* n, GameObject*) { n->getComponent<BoxCollider>()->setEnabled(false); }, true},
        {"far trigger moved in",
         [](Engine& e, GameObject*, GameObject* f) {
             // The step lets the box turn into a trigger while it is still far away, so what then
             // enters the region is a trigger and no longer a solid.
             f->getComponent<BoxCollider>()->isTrigger = true;
             steps(e, 1);
             f->transform().setPosition(Vec3(0, 0, -2));
         },
         false},
        {"far box moved many times",
         [](Engine& e, GameObject*, GameObject* f) {
             // None of these moves comes near the region, but with a step after each there are
             // more than the world lists, so the answer has to be the cautious one.
             for (int i = 0; i < 300; ++i) {
                 f->transform().setPosition(Vec3(40, 0, static_cast<float>(i)));
                 steps(e, 1);
             }
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pbtest::QuietLog quiet;
        Engine engine;
        GameObject* near = box(engine, "Near", Vec3(0, 0, 3));
        GameObject* far = box(engine, "Far", Vec3(40, 0, 0));
        // Run before the mark is taken, so that the making of the two boxes does not count as a
        // change. The step after the change likewise comes before the question.
        steps(engine, 1);
        const uint64_t mark = castStamp(engine);
        c.change(engine, near, far);
        steps(engine, 1);
        EXPECT_EQ(castsChangedWithin(engine, mark, Vec3(-1, -1, -3), Vec3(1, 1, 4)), c.changed);
    }
}

}  // namespace
