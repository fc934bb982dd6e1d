#include "PhysicsFixtures.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pb;
using namespace pbtest;

namespace {

struct Wall {
    const char* name;
    float z;
    bool trigger = false;
    int layer = 0;
};

struct CastCase {
    const char* name;
    std::vector<Wall> walls;
    float reach;  // the cast goes from the origin to (0, 0, reach)
    uint32_t mask;
    std::optional<std::string> hit;
    float distance = 0;
};

class LineCastTest : public ::testing::TestWithParam<CastCase> {};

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
    EXPECT_EQ(lineCast(engine, Vec3(0), Vec3(0, 0, c.reach), c.mask), found);
    if (!found) return;
    EXPECT_EQ(hit.collider->name(), *c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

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
    rb->useGravity = false;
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

}  // namespace
