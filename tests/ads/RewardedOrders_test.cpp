// A rewarded ad that is watched to its end pays once whatever order the network sends its events
// in, and its format can load again afterwards: the reload after the close is made, and a failure
// of that reload still steps down to the next tier.
#include "AdsFixture.h"

#include <ostream>

using namespace pb;
using namespace pbtest;

namespace {

using M = AdmobAdsManager;

enum class Format { Video, Interstitial };
// Opening: opening (video) or presented; Closed: closed or dismissed; Earned: the earned-reward
// callback (the video's event, or what the game passed to the interstitial's show); Paid: the
// rewarded interstitial's paid event.
enum class Step { Opening, Earned, Paid, Closed };

struct OrderCase {
    const char* name;
    Format format;
    Tier tier;  // the tier whose ad is watched; Medium means High failed first
    std::vector<Step> order;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

constexpr Tier H = Tier::High, Md = Tier::Medium;
using enum Step;

const OrderCase kOrders[] = {
    {"video_high_reward_then_close", Format::Video, H, {Opening, Earned, Closed}},
    {"video_high_close_then_reward", Format::Video, H, {Opening, Closed, Earned}},
    {"video_medium_reward_then_close", Format::Video, Md, {Opening, Earned, Closed}},
    {"video_medium_close_then_reward", Format::Video, Md, {Opening, Closed, Earned}},
    {"interstitial_high_paid_then_dismissed", Format::Interstitial, H, {Opening, Earned, Paid, Closed}},
    {"interstitial_high_dismissed_then_paid", Format::Interstitial, H, {Opening, Closed, Earned, Paid}},
    {"interstitial_high_paid_before_presented", Format::Interstitial, H, {Paid, Opening, Closed}},
    {"interstitial_medium_paid_then_dismissed", Format::Interstitial, Md, {Opening, Paid, Earned, Closed}},
    {"interstitial_medium_dismissed_then_paid", Format::Interstitial, Md, {Opening, Earned, Closed, Paid}},
    {"interstitial_medium_paid_before_presented", Format::Interstitial, Md, {Paid, Opening, Closed}},
};

std::string unitOf(Format f, Tier t) {
    static const char* names[] = {"high", "medium", "low"};
    return std::string(f == Format::Video ? "rv-" : "ri-") + names[static_cast<int>(t)];
}
Tier below(Tier t) { return static_cast<Tier>(static_cast<int>(t) + 1); }

class RewardedOrderTest : public AdsFixture, public ::testing::WithParamInterface<OrderCase> {
protected:
    // The network fails (or fills) the newest request for the unit.
    void answer(Format f, const std::string& unit, bool fill) {
        if (f == Format::Interstitial) {
            ri = answerRewardedInterstitial(unit, fill);
        } else {
            auto ad = rewarded(unit);
            ASSERT_TRUE(ad) << unit;
            video = ad;
            if (fill) {
                ad->loaded = true;
                ad->events.loaded();
            } else {
                ad->events.failedToLoad(AdError{"No fill"});
            }
        }
        frame();
    }
    void fire(Format f, Step s) {
        if (f == Format::Video) {
            switch (s) {
                case Opening: video->events.opening(); break;
                case Earned: video->events.earnedReward(); break;
                case Closed: video->events.closed(); break;
                case Paid: break;
            }
        } else {
            switch (s) {
                case Opening: ri->events.presented(); break;
                case Earned: ri->earnedReward(); break;
                case Paid: ri->events.paid(); break;
                case Closed: ri->events.dismissed(); break;
            }
        }
        frame();
    }

    std::shared_ptr<TestRewarded> video;
    std::shared_ptr<TestRewardedInterstitial> ri;
};

TEST_P(RewardedOrderTest, AWatchedAdPaysOnceAndTheFormatLoadsAgain) {
    const OrderCase& c = GetParam();
    M& m = readyManager();
    if (c.tier == Md) answer(c.format, unitOf(c.format, H), false);
    answer(c.format, unitOf(c.format, c.tier), true);
    int paid = 0;
    if (c.format == Format::Video) {
        ASSERT_TRUE(m.IsRewardedAdReady());
        m.ShowRewardedVideo([&] { ++paid; });
    } else {
        ASSERT_TRUE(m.IsRewardedInterstitialAdReady());
        m.ShowRewardedInterstitialAd([&] { ++paid; });
    }
    ASSERT_TRUE(called("show " + unitOf(c.format, c.tier)));
    calls->clear();

    for (Step s : c.order) fire(c.format, s);
    frames(3);

    EXPECT_EQ(paid, 1);
    // A video reloads the tier it was watched on; a rewarded interstitial starts again at High.
    const Tier reloadTier = c.format == Format::Video ? c.tier : H;
    const std::string reload = unitOf(c.format, reloadTier);
    EXPECT_EQ(countOf("load " + reload), 1) << "one reload after the close";
    if (c.format == Format::Interstitial) {
        EXPECT_FALSE(m.IsRewardedInterstitialAdReady()) << "the watched ad no longer counts as ready";
        EXPECT_EQ(M::riAdStatus, AdsLoadingStatus::Loading);
    } else {
        EXPECT_EQ(M::rAdStatus, AdsLoadingStatus::Loading);
    }

    // The reload's failure still steps down: the hook its request armed is in place.
    calls->clear();
    answer(c.format, reload, false);
    EXPECT_TRUE(called("load " + unitOf(c.format, below(reloadTier))));
    EXPECT_EQ(paid, 1) << "nothing more is paid";
}

INSTANTIATE_TEST_SUITE_P(Orders, RewardedOrderTest, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
