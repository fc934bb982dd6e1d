// The Christmas coin: taken by the pet once, for the Christmas reward, and back after its time.
#include "PropFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "level/kockaskript.h"
#include "level/props/Mince.h"

using namespace pb;
using namespace pbtest;

namespace {

struct CoinCase {
    const char* name;
    const char* visitorTag;
    float respawn;
    double after;     // seconds waited after the first touch
    int rewards;      // rewards after touching it again then
    bool shownAfter;  // the coin drawn again by then
};

class Coin : public ::testing::WithParamInterface<CoinCase>, public PropTest {
protected:
    Coin() : PropTest("Vanoce_level") {}
};

TEST_P(Coin, IsTakenOnceByThePetAndComesBackAfterItsTime) {
    const CoinCase& c = GetParam();
    GameObject* coin = engine->createObject("coin");
    coin->addComponent<BoxCollider>()->isTrigger = true;
    GameObject* drawn = engine->createObject("coin body", coin);
    Mince* m = coin->addComponent<Mince>();
    m->telo = drawn;
    m->respawn = c.respawn;
    frames(1);
    ASSERT_EQ(m->kocka.get(), pet);  // found as the "Player" pet
    GameObject* visitor = engine->createObject("visitor");
    visitor->setTag(c.visitorTag);
    Collider& touch = *visitor->addComponent<SphereCollider>();
    const bool player = std::string(c.visitorTag) == "Player";

    m->onTriggerEnter(touch);
    m->onTriggerEnter(touch);  // still touching: no second reward
    const int first = pet->skore;
    if (player) {
        EXPECT_GE(first, 5);
        EXPECT_LE(first, 59);
        EXPECT_EQ(engine->prefs().getInt("coins"), first);
        EXPECT_FALSE(drawn->activeSelf());
    } else {
        EXPECT_EQ(first, 0);
        EXPECT_TRUE(drawn->activeSelf());
    }
    seconds(c.after);
    EXPECT_EQ(drawn->activeSelf(), c.shownAfter);
    m->onTriggerEnter(touch);
    const int rewards = pet->skore == 0 ? 0 : (pet->skore == first ? 1 : 2);
    EXPECT_EQ(rewards, c.rewards);
}

INSTANTIATE_TEST_SUITE_P(Cases, Coin,
                         ::testing::Values(CoinCase{"TakenAndBackAfterItsTime", "Player", 2, 2.2, 2, true},
                                           CoinCase{"NotBackBeforeItsTime", "Player", 2, 1.5, 1, false},
                                           CoinCase{"NeverBackWithoutATime", "Player", 0, 30, 1, false},
                                           CoinCase{"OnlyThePetTakesIt", "Untagged", 2, 2.2, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
