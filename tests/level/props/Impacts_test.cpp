// The props that score on a hit: Spadnutinazem (ornaments, monitors, televisions) and ScoreObject.
#include "PropFixture.h"

#include "engine/audio/AudioSource.h"
#include "level/props/ScoreObject.h"
#include "level/props/Spadnutinazem.h"
#include "level/props/rozbitaTV.h"

using namespace pb;
using namespace pbtest;

namespace {

// Puts a floor in the level, which the tests use as the thing that was hit. Collisions are handed
// to the props directly, so the speeds are exact.
class ImpactTest : public PropTest {
protected:
    explicit ImpactTest(const std::string& level = "house") : PropTest(level) { floor(); }
    // crate() supplies the box and the body before the Spadnutinazem is added. The spot (2, 2) is
    // well away from the pet's at (-3, -3).
    Spadnutinazem* faller(const std::string& name) {
        GameObject* g = crate(name, Vec3(2, 0.15f, 2));
        return g->addComponent<Spadnutinazem>();
    }
};

// The limit is strict: 2 scores nothing, 2.5 gives between 10 and 29 points.
TEST_F(ImpactTest, AnOrnamentScoresOnceOnAHitFasterThanTwo) {
    Spadnutinazem* s = faller("clock");
    seconds(1.1);
    ASSERT_EQ(s->kocka.get(), pet);
    GameObject* floorObj = engine->find("floor");
    s->onCollisionEnter(hit(floorObj, Vec3(0, -2, 0)));
    EXPECT_EQ(pet->skore, 0) << "2 m/s is not enough";
    s->onCollisionEnter(hit(floorObj, Vec3(0, -2.5f, 0)));
    const int once = pet->skore;
    EXPECT_GE(once, 10);
    EXPECT_LE(once, 29);
    // This hit arrives before any frame has run, while the component may still exist, so the
    // single score cannot depend on its removal alone. After the next frame it is gone and s must
    // not be used.
    s->onCollisionEnter(hit(floorObj, Vec3(0, -5, 0)));
    frames(1);
    EXPECT_EQ(pet->skore, once) << "it scores once";
    EXPECT_EQ(engine->find("clock")->getComponent<Spadnutinazem>(), nullptr) << "the component is gone";
}

// With tv set the reward is 50 to 149 points, and the "coins" preference stays at 0. The swap is
// visible right after the hit, without a frame in between.
TEST_F(ImpactTest, ATelevisionScoresWithoutCoinsAndSwapsToItsBrokenModel) {
    Spadnutinazem* s = faller("tv living room");
    s->tv = true;
    GameObject* intact = engine->createObject("screen", s->gameObject());
    GameObject* broken = engine->createObject("broken screen", s->gameObject());
    broken->setActive(false);
    // The order matters: the first entry is the model hidden by the hit, the second the one shown.
    s->gameObject()->addComponent<rozbitaTV>()->Objekty = {intact, broken};
    seconds(1.1);
    s->onCollisionEnter(hit(engine->find("floor"), Vec3(0, -3, 0)));
    EXPECT_GE(pet->skore, 50);
    EXPECT_LE(pet->skore, 149);
    EXPECT_EQ(engine->prefs().getInt("coins"), 0);
    EXPECT_FALSE(intact->activeSelf());
    EXPECT_TRUE(broken->activeSelf());
}

class OfficeImpactTest : public ImpactTest {
protected:
    OfficeImpactTest() : ImpactTest("kancelare") {}
};

// Both objects have the same component, the same wait and the same hit, and differ only in name.
// Only the one named as a monitor is marked done and counted.
TEST_F(OfficeImpactTest, AMonitorCountsForTheMonitorQuest) {
    Spadnutinazem* monitor = faller("mesh_office_monitor_03");
    Spadnutinazem* lamp = faller("desk lamp");
    seconds(1.1);
    monitor->onCollisionEnter(hit(engine->find("floor"), Vec3(0, -3, 0)));
    lamp->onCollisionEnter(hit(engine->find("floor"), Vec3(0, -3, 0)));
    EXPECT_TRUE(monitor->done);
    EXPECT_FALSE(lamp->done);
    EXPECT_EQ(pet->monitor, 1);
}

// Name and hit match the office test; only the level differs. The monitor count stays at 0, yet
// the hit still scores like that of any ornament.
TEST_F(ImpactTest, AMonitorOutsideTheOfficesIsAnOrdinaryOrnament) {
    Spadnutinazem* monitor = faller("mesh_office_monitor_03");
    seconds(1.1);
    monitor->onCollisionEnter(hit(engine->find("floor"), Vec3(0, -3, 0)));
    EXPECT_FALSE(monitor->done);
    EXPECT_EQ(pet->monitor, 0);
    EXPECT_GT(pet->skore, 0);
}

class MenuImpactTest : public ImpactTest {
protected:
    MenuImpactTest() : ImpactTest("menu") {}
};

// The fixture puts a pet tagged "Player" in this level as well, but kocka stays empty even after 2
// s, about twice the usual wait, so a hit at 5 has nobody to reward.
TEST_F(MenuImpactTest, InTheMenuAnOrnamentRewardsNobody) {
    Spadnutinazem* s = faller("clock");
    seconds(2);
    EXPECT_FALSE(s->kocka);
    s->onCollisionEnter(hit(engine->find("floor"), Vec3(0, -5, 0)));
    EXPECT_EQ(pet->skore, 0);
}

TEST_F(ImpactTest, AScoreObjectRewardsHardKnocksAndUntagsWhatHitIt) {
    GameObject* g = crate("ornament", Vec3(0, 0.15f, 3));
    auto* so = g->addComponent<ScoreObject>();
    GameObject* ball = crate("ball", Vec3(0, 1, 3), 0.2f);
    ball->setTag("Ball");
    so->onCollisionEnter(hit(ball, Vec3(0, -3.5f, 0)));
    EXPECT_EQ(pet->skore, 0);
    EXPECT_EQ(ball->tag(), "Ball");
    so->onCollisionEnter(hit(ball, Vec3(0, -4, 0)));
    EXPECT_GT(pet->skore, 0);
    EXPECT_EQ(ball->tag(), "Untagged");
    EXPECT_EQ(so->dir, Vec3(0, -4, 0));
}

// The pet itself knocking a score object hard keeps its tag, so every prop still finds it: a
// second score object it knocks afterwards rewards it too.
TEST_F(ImpactTest, APetThatKnocksAScoreObjectStaysThePlayer) {
    auto* first = crate("ornament", Vec3(0, 0.15f, 3))->addComponent<ScoreObject>();
    auto* second = crate("statue", Vec3(1, 0.15f, 3))->addComponent<ScoreObject>();
    // The same object as the fixture's body member, which this local hides.
    GameObject* body = pet->gameObject();
    first->onCollisionEnter(hit(body, Vec3(0, 0, 4)));
    EXPECT_EQ(body->tag(), "Player");
    EXPECT_EQ(engine->findWithTag("Player"), body);
    // The score adds up over both knocks, so the second reward shows only as a rise above this
    // value.
    const int afterFirst = pet->skore;
    EXPECT_GT(afterFirst, 0);
    second->onCollisionEnter(hit(body, Vec3(0, 0, 4)));
    EXPECT_GT(pet->skore, afterFirst);
}

}  // namespace
