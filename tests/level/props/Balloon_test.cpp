/*
 * Checks the two ways a balloon disappears, popping and flying off, and when it returns. Both hide
 * the body and remove the tag, and a return restores both. The "single" preference selects the
 * mode: a popped balloon comes back only online, while one that flew off comes back in either
 * mode, after different delays.
 */
#include "PropFixture.h"

#include "engine/animation/Animation.h"
#include "level/props/balonekBum.h"

using namespace pb;
using namespace pbtest;

namespace {

class BalloonTest : public PropTest {
protected:
    BalloonTest() {
        GameObject* root = engine->createObject("balloon");
        root->setTag("Balonek");
        root->transform().setPosition(Vec3(1, 0, 1));
        anim = root->addComponent<Animation>();
        b = root->addComponent<balonekBum>();
        b->skryt = engine->createObject("body", root);
        b->vybuch = engine->createObject("burst", root);
        b->vybuch->setActive(false);
        // One frame lets the new components start before a test calls them.
        frames(1);
    }
    balonekBum* b = nullptr;
    Animation* anim = nullptr;
};

TEST_F(BalloonTest, PoppedInSinglePlayItStaysPopped) {
    b->vybuchh();
    EXPECT_EQ(b->gameObject()->tag(), "Untagged");
    EXPECT_FALSE(b->skryt->activeSelf());
    EXPECT_TRUE(b->vybuch->activeSelf());
    // Longer than the 120 s after which a balloon that flew off returns in single play, so a
    // shared timer would show up here.
    seconds(130);
    EXPECT_FALSE(b->skryt->activeSelf());
}

TEST_F(BalloonTest, PoppedOnlineItComesBackAfterTwentyFiveSeconds) {
    engine->prefs().setInt("single", 0);
    b->vybuchh();
    // 24.9 s and then 25.1 s in total bracket the return at 25 s.
    seconds(24.9);
    EXPECT_FALSE(b->skryt->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(b->skryt->activeSelf());
    EXPECT_EQ(b->gameObject()->tag(), "Balonek");
}

struct FlightCase {
    const char* name;
    bool single;
    double back;  // seconds after hiding
};

class BalloonFlight : public ::testing::WithParamInterface<FlightCase>, public BalloonTest {};

TEST_P(BalloonFlight, ReleasedItRisesForTenSecondsThenHidesAndReturns) {
    engine->prefs().setInt("single", GetParam().single ? 1 : 0);
    b->uleti();
    seconds(5);
    EXPECT_NEAR(b->skryt->transform().localPosition().y, 5, 0.05) << "one metre a second";
    EXPECT_FALSE(anim->enabled());
    seconds(5.1);
    EXPECT_FALSE(b->leti);
    EXPECT_FALSE(b->skryt->activeSelf());
    EXPECT_EQ(b->skryt->transform().localPosition(), Vec3(0)) << "back on its string";
    EXPECT_EQ(b->gameObject()->tag(), "Untagged");
    // About 0.1 s has already passed since hiding, so with back = 35 the checks fall near 34.9 s
    // and 35.2 s.
    seconds(GetParam().back - 0.2);
    EXPECT_FALSE(b->skryt->activeSelf());
    seconds(0.3);
    EXPECT_TRUE(b->skryt->activeSelf());
    EXPECT_EQ(b->gameObject()->tag(), "Balonek");
}

INSTANTIATE_TEST_SUITE_P(Modes, BalloonFlight,
                         ::testing::Values(FlightCase{"Single", true, 120}, FlightCase{"Online", false, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
