/*
 * Checks when a Destructible breaks, what the pet earns for it and what becomes of the object and
 * its pieces. Most tests build one breakable on the floor, let over a second of frames pass so
 * that it knows the pet, then hand a made-up collision straight to onCollisionEnter; one lets the
 * physics drop it instead. Results are read from the breakable's own fields, the pet's counters
 * and the number of live objects called "thing" and "pieces". The wait comes first because an
 * impact before the pet is known is ignored.
 */
#include "PropFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "level/props/Destructible.h"
#include "platform/interaction/PickUp.h"

using namespace pb;
using namespace pbtest;

namespace {

// A breakable on the floor with a mesh, a pick-up, and a "meal" trigger when asked.
struct Breakable {
    GameObject* object;
    Destructible* d;
};

// At y = 0.15 the 0.3 box stands exactly on the floor, whose top is at 0. The Destructible goes on
// last, when the collider, body, mesh and pick-up are already there.
Breakable breakable(Engine& e, const std::string& name, bool vase = false, bool meal = false) {
    GameObject* g = e.createObject(name);
    g->transform().setPosition(Vec3(1, 0.15f, 1));
    g->addComponent<BoxCollider>()->size = Vec3(0.3f);
    g->addComponent<Rigidbody>();
    g->addComponent<MeshRenderer>();
    g->addComponent<PickUp>();
    if (meal) {
        g->setTag("meal");
        // The trigger must be added after the solid box: the counting test fetches it as the
        // second BoxCollider, at index 1.
        auto* zone = g->addComponent<BoxCollider>();
        zone->isTrigger = true;
        zone->size = Vec3(0.6f);
    }
    auto* d = g->addComponent<Destructible>();
    d->fracturedPrefab = "pieces";
    d->Vaza = vase;
    return {g, d};
}

class DestructibleTest : public PropTest {
protected:
    // The base constructor has already built the engine and loaded the level, so the floor can be
    // added here.
    explicit DestructibleTest(const std::string& level = "house") : PropTest(level) { floor(); }
    Breakable make(bool vase = false, bool meal = false) { return breakable(*engine, "thing", vase, meal); }
    // Past the second in which the pet is looked up.
    void ready() { seconds(1.1); }
    // Speed 4, clear of the limit of 3 that a breakage has to exceed.
    static constexpr Vec3 kHard{0, -4, 0};
};

struct BreakCase {
    const char* name;
    const char* level;
    bool vase;
    bool eatenFirst;  // the pet ate it through its "meal" trigger before it broke
    int food;         // the pet's food count after the breakage
    int vases;
};

// The level comes from the case. GetParam() may be used in the constructor because GoogleTest sets
// the parameter before it creates the fixture.
class BreakageCounts : public ::testing::WithParamInterface<BreakCase>, public DestructibleTest {
protected:
    BreakageCounts() : DestructibleTest(GetParam().level) {}
};

// For "EatenThenBroken" the food count is already 1 before the impact and must still be 1 after
// it, while an unmarked breakable in a house goes from 0 to 1 through the breakage itself.
TEST_P(BreakageCounts, FoodAndVasesAreCountedOnceAndEveryBreakageScores) {
    const BreakCase& c = GetParam();
    Breakable b = make(c.vase, c.eatenFirst);
    ready();
    if (c.eatenFirst) {
        // Index 1 is the "meal" trigger; index 0 is the solid box. The pet's handler is called
        // directly, so the two need not meet in the level.
        pet->onTriggerEnter(*b.object->getComponents<BoxCollider>()[1]);
        EXPECT_TRUE(b.d->ukol) << "the meal marks the breakable";
        EXPECT_EQ(pet->food, 1);
    }
    b.d->onCollisionEnter(hit(engine->find("floor"), kHard));
    EXPECT_TRUE(b.d->frac);
    EXPECT_EQ(pet->food, c.food);
    EXPECT_EQ(pet->vases, c.vases);
    EXPECT_GT(pet->skore, 0) << "a breakage rewards the pet";
    frames(1);
    EXPECT_EQ(count("thing"), 0) << "the object is gone";
    EXPECT_EQ(count("pieces"), 1) << "its pieces are in its place";
}

// A vase in a house adds to vases and not to food; in the market neither count moves, for a vase
// or for an ordinary object. GoogleTest accepts only letters, digits and underscores in the
// generated names, hence the spelling of each name.
INSTANTIATE_TEST_SUITE_P(Kinds, BreakageCounts,
                         ::testing::Values(BreakCase{"OrdinaryInAHouse", "house", false, false, 1, 0},
                                           BreakCase{"VaseInAHouse", "house", true, false, 0, 1},
                                           BreakCase{"EatenThenBroken", "house", false, true, 1, 0},
                                           BreakCase{"OrdinaryInTheMarket", "market", false, false, 0, 0},
                                           // The market has no vase quest: its board keeps its rows.
                                           BreakCase{"VaseInTheMarket", "market", true, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same impact is delivered twice, at 0.5 s and at 1.1 s (30 + 36 frames). The early one must
// leave no trace, so that the later one can still break the object and score.
TEST_F(DestructibleTest, ImpactsDuringTheFirstSecondCountForNothing) {
    Breakable b = make();
    seconds(0.5);
    b.d->onCollisionEnter(hit(engine->find("floor"), kHard));
    EXPECT_FALSE(b.d->frac) << "the pet is not known yet";
    EXPECT_EQ(pet->skore, 0);
    seconds(0.6);
    EXPECT_EQ(b.d->kocka.get(), pet);
    b.d->onCollisionEnter(hit(engine->find("floor"), kHard));
    EXPECT_TRUE(b.d->frac);
    EXPECT_GT(pet->skore, 0);
}

// The limit is strict and applies to the length of the velocity: exactly 3 does nothing, while
// (2.5, -2, 0) has length sqrt(10.25), about 3.2, and breaks it although neither component reaches
// 3. The velocity of the breaking impact is kept in dir.
TEST_F(DestructibleTest, OnlyImpactsFasterThanThreeBreakIt) {
    Breakable b = make();
    ready();
    b.d->onCollisionEnter(hit(engine->find("floor"), Vec3(0, -3, 0)));
    b.d->onCollisionEnter(hit(body, Vec3(2, 0, 0)));  // the pet, slowly
    EXPECT_FALSE(b.d->frac);
    b.d->onCollisionEnter(hit(engine->find("floor"), Vec3(2.5f, -2, 0)));  // 3.2 m/s
    EXPECT_TRUE(b.d->frac);
    EXPECT_EQ(b.d->dir, Vec3(2.5f, -2, 0));
}

// Here the collision comes from the engine. With its centre at 1.2 and a half height of 0.15, the
// vase falls 1.05 m before it touches the floor.
TEST_F(DestructibleTest, ADropFromATableBreaksItUnderPhysics) {
    Breakable b = make(true);
    b.object->transform().setPosition(Vec3(1, 1.2f, 1));
    ready();  // it has landed meanwhile, too early to count
    ASSERT_FALSE(b.d->frac);
    b.object->transform().setPosition(Vec3(1, 1.2f, 1));
    // Clears whatever speed the first landing left, so the second fall starts from rest.
    b.object->getComponent<Rigidbody>()->setVelocity(Vec3(0));
    // The vase is destroyed during the next second, which would leave b.object dangling; the Ref
    // turns false instead and can still be tested.
    Ref<GameObject> vase(b.object);
    seconds(1);
    EXPECT_FALSE(vase) << "broken on landing";
    EXPECT_EQ(pet->vases, 1);
    EXPECT_EQ(count("pieces"), 1);
}

TEST_F(DestructibleTest, TheGardenGnomeBreaksAtAnyTouchOfThePetOnly) {
    Breakable b = make();
    b.d->trpaslik = true;
    ready();
    b.d->onCollisionEnter(hit(engine->find("floor"), Vec3(0, -0.5f, 0)));
    EXPECT_FALSE(b.d->frac) << "a soft touch by anything else does nothing";
    b.d->onCollisionEnter(hit(body, Vec3(0.2f, 0, 0)));
    EXPECT_TRUE(b.d->frac);
    EXPECT_GT(pet->skore, 0);
    EXPECT_EQ(pet->food, 0) << "a gnome is no food";
    frames(1);
    EXPECT_EQ(count("thing"), 0);
    EXPECT_EQ(count("pieces"), 1);
}

// No frame runs between the impact and the checks, so all of this has to happen inside
// onCollisionEnter. The object is held when it breaks, which shows that the hold is released as
// well as further pick-ups refused.
TEST_F(DestructibleTest, ABreakageSwitchesOffPickUpAndTheObjectVanishesAtOnce) {
    Breakable b = make();
    auto* pick = b.object->getComponent<PickUp>();
    ASSERT_TRUE(pick->pickUp(body));
    ready();
    b.d->onCollisionEnter(hit(engine->find("floor"), kHard));
    EXPECT_FALSE(pick->enabled());
    EXPECT_FALSE(pick->isHeld());
    EXPECT_FALSE(pick->pickUp(body));
    for (auto* col : b.object->getComponents<BoxCollider>()) EXPECT_FALSE(col->enabled());
    EXPECT_FALSE(b.object->getComponent<MeshRenderer>()->isVisible());
}

TEST_F(DestructibleTest, PiecesFlyBackFromTheImpactSettleAfterThreeSecondsAndGoAfterRemoveShards) {
    Breakable b = make();
    b.d->removeShards = 5;
    ready();
    b.d->onCollisionEnter(hit(engine->find("floor"), kHard));
    // The pieces exist as soon as onCollisionEnter returns. They are held by Ref because the test
    // outlives them.
    Ref<GameObject> pieces(engine->find("pieces"));
    ASSERT_TRUE(pieces);
    std::vector<Ref<GameObject>> shards;
    for (Transform* t : pieces->transform().children()) shards.push_back(&t->gameObject());
    // The fixture's "pieces" prefab has two children; a shard added there has to be counted here
    // too.
    ASSERT_EQ(shards.size(), 2u);
    for (auto& s : shards) EXPECT_GT(s->getComponent<Rigidbody>()->velocity.y, 1.0f) << "thrown up, against the fall";

    seconds(2.9);
    for (auto& s : shards) EXPECT_NE(s->getComponent<Rigidbody>(), nullptr);
    seconds(0.2);
    for (auto& s : shards) {
        EXPECT_EQ(s->getComponent<Rigidbody>(), nullptr) << "at rest after 3 s";
        EXPECT_EQ(s->getComponent<Collider>(), nullptr);
    }
    seconds(1.8);
    EXPECT_TRUE(pieces);
    seconds(0.2);
    EXPECT_FALSE(pieces) << "gone after removeShards";
}

TEST_F(DestructibleTest, WithoutAPetNothingBreaks) {
    // From here on the fixture's pet and body pointers refer to a destroyed object, so the rest of
    // the test must not use them. The frame completes the removal before the breakable is made and
    // starts looking for a pet.
    engine->destroy(body);
    frames(1);
    Breakable b = make();
    ready();
    b.d->onCollisionEnter(hit(engine->find("floor"), kHard));
    EXPECT_FALSE(b.d->frac);
    frames(1);
    EXPECT_EQ(count("thing"), 1);
}

}  // namespace
