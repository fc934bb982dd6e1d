// The props that count what enters them: the ball catchers (a slide's end, the pool), the
// billboard catcher and the warehouse fire.
#include "PropFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "level/props/horeni2.h"
#include "level/props/micTrigger.h"
#include "level/props/padajiciCedule.h"
#include "level/props/voda.h"

using namespace pb;
using namespace pbtest;

namespace {

// Each catcher sits in the level whose quest it counts.
class TriggerTest : public PropTest {
protected:
    // No floor is made here: visitors have no body and stay where they are created, and the tests
    // call onTriggerEnter themselves.
    explicit TriggerTest(const std::string& level = "house") : PropTest(level) {}
    // Each call creates a new object, so touching twice with the same visitor means keeping the
    // returned reference.
    Collider& visitor(const std::string& name, const std::string& tag) {
        GameObject* g = engine->createObject(name);
        g->setTag(tag);
        return *g->addComponent<SphereCollider>();
    }
};

struct CatchCase {
    const char* name;
    bool pool;  // voda, else micTrigger
    const char* tag;
    bool single;
    int slideBalls, poolBalls;
};

class BallCatchers : public ::testing::WithParamInterface<CatchCase>, public TriggerTest {
protected:
    BallCatchers() : TriggerTest("dum1MPZahrada") {}
};

// The second touch must add nothing. A counted ball loses its tag, which is also how the test
// tells it from one that was turned away; in online play, or with another tag, the tag stays as it
// was.
TEST_P(BallCatchers, ABallCountsOnceInSinglePlay) {
    const CatchCase& c = GetParam();
    GameObject* zone = engine->createObject("catcher");
    zone->addComponent<BoxCollider>()->isTrigger = true;
    // voda and micTrigger pointers have no common type of their own, so one branch is cast to
    // Component* for the conditional to compile.
    Component* catcher =
        c.pool ? static_cast<Component*>(zone->addComponent<voda>()) : zone->addComponent<micTrigger>();
    frames(1);
    // Written after the catcher's first frame, during which the fixture's value of 1 still held.
    // The online cases therefore pass only if the mode is read when the ball arrives.
    engine->prefs().setInt("single", c.single ? 1 : 0);
    Collider& ball = visitor("ball", c.tag);
    catcher->onTriggerEnter(ball);
    catcher->onTriggerEnter(ball);
    EXPECT_EQ(pet->ballActual, c.slideBalls);
    EXPECT_EQ(pet->ballPoolActual, c.poolBalls);
    const bool counted = c.slideBalls + c.poolBalls > 0;
    EXPECT_EQ(ball.gameObject()->tag(), counted ? "Untagged" : c.tag);
}

// Each catcher gets a ball in single play, a ball online and something that is no ball. Only the
// first counts, and only in that catcher's own counter.
INSTANTIATE_TEST_SUITE_P(Cases, BallCatchers,
                         ::testing::Values(CatchCase{"SlideBall", false, "Ball", true, 1, 0},
                                           CatchCase{"PoolBall", true, "Ball", true, 0, 1},
                                           CatchCase{"SlideOnline", false, "Ball", false, 0, 0},
                                           CatchCase{"PoolOnline", true, "Ball", false, 0, 0},
                                           CatchCase{"SlideNotABall", false, "ObjectZem", true, 0, 0},
                                           CatchCase{"PoolNotABall", true, "Player", true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class MarketTriggerTest : public TriggerTest {
protected:
    MarketTriggerTest() : TriggerTest("market") {}
};

class OfficeTriggerTest : public TriggerTest {
protected:
    OfficeTriggerTest() : TriggerTest("kancelare") {}
};

// Three touches, one count: the sign is untagged when it is counted, so its second touch no longer
// matches, and the crate never had the tag "cedule".
TEST_F(MarketTriggerTest, TheBillboardCatcherCountsEachSignOnce) {
    GameObject* zone = engine->createObject("billboard catcher");
    auto* catcher = zone->addComponent<padajiciCedule>();
    frames(1);
    ASSERT_EQ(catcher->kocka.get(), pet);
    Collider& sign = visitor("billboard", "cedule");
    catcher->onTriggerEnter(sign);
    catcher->onTriggerEnter(sign);
    catcher->onTriggerEnter(visitor("crate", "Untagged"));
    EXPECT_EQ(pet->cedule, 1);
    EXPECT_EQ(sign.gameObject()->tag(), "Untagged");
}

// Measured from the pet's touch, the fires light at about 1, 4 and 7 s, and are checked at 0.9,
// 1.1, 4.1 and 7.1 s. All go out together 30 s after the last, at about 37 s: still lit at 36.9,
// dark at 37.3.
TEST_F(OfficeTriggerTest, TheWarehouseFireLightsOneFireEveryThreeSecondsAndGoesOutThirtySecondsAfterTheLast) {
    GameObject* zone = engine->createObject("warehouse");
    auto* fire = zone->addComponent<horeni2>();
    for (int i = 0; i < 3; ++i) {
        GameObject* f = engine->createObject("fire " + std::to_string(i), zone);
        // Hidden at first, so lit() counts only the fires that the component has switched on.
        f->setActive(false);
        fire->ohne.push_back(f);
    }
    frames(1);
    auto lit = [&] {
        int n = 0;
        for (auto& f : fire->ohne) n += f->activeSelf() ? 1 : 0;
        return n;
    };
    fire->onTriggerEnter(visitor("crate", "Untagged"));
    EXPECT_FALSE(fire->done) << "only the pet sets it alight";
    fire->onTriggerEnter(*body->getComponent<Collider>());
    // A second touch before the first fire is lit: neither the count nor the timetable below may
    // change.
    fire->onTriggerEnter(*body->getComponent<Collider>());
    EXPECT_EQ(pet->sklad, 1) << "counted once";
    seconds(0.9);
    EXPECT_EQ(lit(), 0);
    seconds(0.2);
    EXPECT_EQ(lit(), 1);
    seconds(3);
    EXPECT_EQ(lit(), 2);
    seconds(3);
    EXPECT_EQ(lit(), 3);
    // With the last fire lit, the repeating call has to stop; what remains is the wait until they
    // go out.
    EXPECT_FALSE(fire->isInvoking("zapal"));
    seconds(29.8);
    EXPECT_EQ(lit(), 3);
    seconds(0.4);
    EXPECT_EQ(lit(), 0);
}

}  // namespace
