// The bot's jump charge: the fewest held frames whose launch lifts the pet's feet to a height,
// for the houses' and the market's launch speeds.
#include "playtest/JumpCharge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pbtest {

namespace {

using pb::playtest::chooseCharge;
using pb::playtest::JumpModel;

constexpr double kFrame = 1.0 / 60;

// The pet at rest launches at 6 m/s plus the request's increment.
JumpModel house(float gravity) {
    return {gravity, 6, [](float s) { return 2 + 5.2f * s; }, 1.2f};
}
JumpModel market(float gravity) {
    return {gravity, 6, [](float s) { return 1 + 5 * s; }, 1.2f};
}

struct ChargeCase {
    std::string name;
    JumpModel model;
    float height;  // metres the feet must rise
    bool reachable;
    int holdFrames;  // -1: not checked beyond reachability
};

class ChargeChoice : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(ChargeChoice, HoldsTheFewestFramesThatReachTheHeight) {
    const ChargeCase& c = GetParam();
    const auto choice = chooseCharge(c.model, c.height, kFrame);
    ASSERT_EQ(choice.reachable, c.reachable);
    if (!c.reachable) return;
    if (c.holdFrames >= 0) {
        EXPECT_EQ(choice.holdFrames, c.holdFrames);
    }
    // What the button charges in those frames is enough, and one frame less is not (a tap, one
    // frame, is the least there is).
    const float perFrame = static_cast<float>(1.2 * kFrame);
    EXPECT_GE(c.model.apex(static_cast<float>(choice.holdFrames) * perFrame), c.height);
    if (choice.holdFrames > 1) {
        EXPECT_LT(c.model.apex(static_cast<float>(choice.holdFrames - 1) * perFrame), c.height);
    }
}

// Gravity 45 (the first house): a fall of 54 m/s^2, a tap lifts 0.59 m, a full charge 1.61 m.
// A sofa seat (0.45 m) takes a tap; a table top (0.75 m + 0.15 m to clear its edge) takes
// v = sqrt(2 * 54 * 0.9) = 9.86 m/s, a charge of 0.357, 18 frames of 0.02.
INSTANTIATE_TEST_SUITE_P(Heights, ChargeChoice,
                         ::testing::Values(ChargeCase{"SofaSeatInAHouse", house(45), 0.45f, true, 1},
                                           ChargeCase{"TableTopInAHouse", house(45), 0.90f, true, 18},
                                           ChargeCase{"BookcaseTopInAHouse", house(45), 1.60f, true, 50},
                                           ChargeCase{"WardrobeInAHouse", house(45), 2.0f, false, -1},
                                           ChargeCase{"SofaSeatInTheMarket", market(45), 0.45f, true, 1},
                                           ChargeCase{"TableTopInTheMarket", market(45), 0.90f, true, -1},
                                           ChargeCase{"TableTopUnderLowGravity", house(2), 0.90f, true, 1},
                                           ChargeCase{"NoHeightAtAll", house(45), 0.0f, true, 1}),
                         [](const ::testing::TestParamInfo<ChargeCase>& info) { return info.param.name; });

TEST(ChargeChoice, AFullChargeIsTheMostAHeldButtonGives) {
    // The pet fires a held jump by itself at a full charge: the bot never plans to hold longer.
    const auto choice = chooseCharge(house(45), house(45).highest(), kFrame);
    ASSERT_TRUE(choice.reachable);
    EXPECT_EQ(choice.holdFrames, static_cast<int>(std::ceil(1 / (1.2 * kFrame))));
    EXPECT_FLOAT_EQ(choice.charge, 1.0f);
}

TEST(ChargeChoice, ALongerCrossingTakesMoreCharge) {
    // The same table top from further away: the feet must stay up long enough to cross.
    const JumpModel m = house(45);
    const auto near = chooseCharge(m, 0.9f, kFrame, 0.0f);
    const auto far = chooseCharge(m, 0.9f, kFrame, 0.35f);
    ASSERT_TRUE(near.reachable && far.reachable);
    EXPECT_GT(far.holdFrames, near.holdFrames);
    EXPECT_GE(m.descentTime(far.charge, 0.9f), 0.35f);
    EXPECT_FALSE(chooseCharge(m, 0.9f, kFrame, 1.0f).reachable);  // no jump stays up for a second
}

TEST(ChargeChoice, TheWayDownPassesTheHeightAfterTheApex) {
    const JumpModel m = house(45);
    // A tap: up at 8 m/s, the apex after 8 / 54 s, back at the launch height after twice that.
    EXPECT_NEAR(m.descentTime(0, 0), 2 * 8.0f / 54.0f, 1e-4f);
    EXPECT_LT(m.descentTime(0, 0.59f), m.descentTime(0, 0));
    EXPECT_LT(m.descentTime(0, 1.0f), 0);  // a tap never gets there
}

}  // namespace

}  // namespace pbtest
