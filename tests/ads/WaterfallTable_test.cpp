// Every row of the formats' event tables: the format is brought to the row's tier on the test
// networks, the row's event is fired for that tier, and what follows in the same main-thread step
// is compared with the row: the status, the analytics events, the network calls (the next tier's
// load, a fresh ad object, a reload), the active tier and the rewards paid.
#include "AdsFixture.h"

#include <ostream>

using namespace pb;
using namespace pbtest;

namespace {

using M = AdmobAdsManager;
enum class Format { Interstitial, SmallBanner, MediumBanner, RewardedVideo, RewardedInterstitial };
// Sec appears in the rows only as the tier reached after a Low failure; no row starts there,
// because unitOf() has no name for it.
constexpr Tier H = Tier::High, Md = Tier::Medium, L = Tier::Low, Sec = Tier::Secondary;
using Ev = AdEvent;

// One expected reaction to one event. The lists are compared whole and in order, so an empty list
// states that nothing of that kind may happen.
struct Row {
    Format format;
    Tier tier;
    AdEvent event;
    const char* status;  // nullptr: unchanged
    // Analytics events, in the order sent. A failure that steps down names two tiers: first the
    // one that had no ad, then the one now requested.
    std::vector<std::string> events;
    // Entries of the fixture's call log made after the event; the calls needed to reach the tier
    // are cleared beforehand.
    std::vector<std::string> calls;
    // The active tier once the frame has run. It differs from the starting tier when a failure
    // steps down and when a format returns to High.
    Tier after;
    // How often NotifyReward runs. Rows that leave it out claim that no reward is paid, as the
    // rewarded interstitial's Paid rows do; there the Closed rows carry the 1.
    int paid = 0;
};

// Lower case with underscores because the text ends up in a test name, where GoogleTest accepts
// only letters, digits and underscores.
const char* formatName(Format f) {
    switch (f) {
        case Format::Interstitial: return "interstitial";
        case Format::SmallBanner: return "small_banner";
        case Format::MediumBanner: return "medium_banner";
        case Format::RewardedVideo: return "rewarded_video";
        case Format::RewardedInterstitial: return "rewarded_interstitial";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled enumerators can point out a new format here.
    return "";
}
const char* eventName(AdEvent e) {
    switch (e) {
        case Ev::Loaded: return "loaded";
        case Ev::FailedToLoad: return "failed_to_load";
        case Ev::Opening: return "opening";
        case Ev::FailedToShow: return "failed_to_show";
        case Ev::EarnedReward: return "earned_reward";
        case Ev::Closed: return "closed";
        case Ev::Paid: return "paid";
    }
    return "";
}
// GoogleTest wants parameter names to be unique, so the table can hold one row for each
// combination of format, tier and event. A second row for the same combination needs something
// more in its name.
std::string rowName(const Row& r) {
    return std::string(formatName(r.format)) + "_" + tierName(r.tier) + "_" + eventName(r.event);
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failure would print the bytes of the row instead of its name.
void PrintTo(const Row& r, std::ostream* os) { *os << rowName(r); }

// One line per row.
// clang-format off
const std::vector<Row> kRows = {
    // Interstitial: a close always returns to High
    {Format::Interstitial, H, Ev::Loaded, "Loaded", {"Admob_iAd_Loaded_H_Ecpm"}, {}, H},
    {Format::Interstitial, Md, Ev::Loaded, "Loaded", {"Admob_iAd_Loaded_M_Ecpm"}, {}, Md},
    {Format::Interstitial, L, Ev::Loaded, "Loaded", {"Admob_iAd_Loaded_L_Ecpm"}, {}, L},
    {Format::Interstitial, H, Ev::FailedToLoad, "Loading", {"Admob_iAd_NoInventery_H_Ecpm", "Admob_iAd_LoadRequest_M_Ecpm"}, {"load int-medium"}, Md},
    {Format::Interstitial, Md, Ev::FailedToLoad, "Loading", {"Admob_iAd_NoInventery_M_Ecpm", "Admob_iAd_LoadRequest_L_Ecpm"}, {"load int-low"}, L},
    {Format::Interstitial, L, Ev::FailedToLoad, "NoInventory", {"Admob_iAd_NoInventery_L_Ecpm", "Load_Zorvex_Int"}, {"secondary load z-int with listener"}, Sec},
    {Format::Interstitial, H, Ev::Opening, "NotLoaded", {"Admob_iAd_Displayed_H_Ecpm"}, {}, H},
    {Format::Interstitial, Md, Ev::Opening, "NotLoaded", {"Admob_iAd_Displayed_M_Ecpm"}, {}, Md},
    {Format::Interstitial, L, Ev::Opening, "NotLoaded", {"Admob_iAd_Displayed_L_Ecpm"}, {}, L},
    {Format::Interstitial, H, Ev::Closed, "NotLoaded", {"Admob_iAd_Closed_H_Ecpm"}, {"destroy int-high", "create interstitial int-high"}, H},
    {Format::Interstitial, Md, Ev::Closed, "NotLoaded", {"Admob_iAd_Closed_M_Ecpm"}, {"destroy int-medium", "create interstitial int-medium"}, H},
    {Format::Interstitial, L, Ev::Closed, "NotLoaded", {"Admob_iAd_Closed_L_Ecpm"}, {"destroy int-low", "create interstitial int-low"}, H},
    // Small banner: a Low failure returns to High without a load
    {Format::SmallBanner, H, Ev::Loaded, "Loaded", {"Admob_AB_Loaded_H_Ecpm"}, {}, H},
    {Format::SmallBanner, Md, Ev::Loaded, "Loaded", {"Admob_AB_Loaded_M_Ecpm"}, {}, Md},
    {Format::SmallBanner, L, Ev::Loaded, "Loaded", {"Admob_AB_Loaded_L_Ecpm"}, {}, L},
    {Format::SmallBanner, H, Ev::FailedToLoad, "NoInventory", {"Admob_AB_NoInventory_H_Ecpm", "Admob_AB_LoadRequest_M_Ecpm"}, {"create banner sb-medium", "load sb-medium", "hide sb-medium"}, Md},
    {Format::SmallBanner, Md, Ev::FailedToLoad, "NoInventory", {"Admob_AB_NoInventory_M_Ecpm", "Admob_AB_LoadRequest_L_Ecpm"}, {"create banner sb-low", "load sb-low", "hide sb-low"}, L},
    {Format::SmallBanner, L, Ev::FailedToLoad, "NoInventory", {"Admob_AB_NoInventory_L_Ecpm"}, {}, H},
    {Format::SmallBanner, H, Ev::Opening, nullptr, {"Admob_AB_Displayed_H_Ecpm"}, {}, H},
    {Format::SmallBanner, Md, Ev::Opening, nullptr, {"Admob_AB_Displayed_M_Ecpm"}, {}, Md},
    {Format::SmallBanner, L, Ev::Opening, nullptr, {"Admob_AB_Displayed_L_Ecpm"}, {}, L},
    {Format::SmallBanner, Md, Ev::Closed, nullptr, {}, {}, Md},
    // Medium banner: loads leave the flags alone, a Low failure stays on Low
    {Format::MediumBanner, H, Ev::Loaded, "Loaded", {"Admob_MB_Loaded_H_Ecpm"}, {}, H},
    {Format::MediumBanner, Md, Ev::Loaded, "Loaded", {"Admob_MB_Loaded_M_Ecpm"}, {}, Md},
    {Format::MediumBanner, L, Ev::Loaded, "Loaded", {"Admob_MB_Loaded_L_Ecpm"}, {}, L},
    {Format::MediumBanner, H, Ev::FailedToLoad, "NotLoaded", {"Admob_MB_NoInventory_H_Ecpm", "Admob_MB_LoadRequest_M_Ecpm"}, {"create banner mb-medium", "load mb-medium", "hide mb-medium"}, Md},
    {Format::MediumBanner, Md, Ev::FailedToLoad, "NotLoaded", {"Admob_MB_NoInventory_M_Ecpm", "Admob_MB_LoadRequest_L_Ecpm"}, {"create banner mb-low", "load mb-low", "hide mb-low"}, L},
    {Format::MediumBanner, L, Ev::FailedToLoad, "NotLoaded", {"Admob_MB_NoInventory_L_Ecpm"}, {}, L},
    {Format::MediumBanner, H, Ev::Opening, nullptr, {"Admob_MB_Displayed_H_Ecpm"}, {}, H},
    {Format::MediumBanner, Md, Ev::Opening, nullptr, {"Admob_MB_Displayed_M_Ecpm"}, {}, Md},
    {Format::MediumBanner, L, Ev::Opening, nullptr, {"Admob_MB_Displayed_L_Ecpm"}, {}, L},
    {Format::MediumBanner, L, Ev::Closed, nullptr, {}, {}, L},
    // Rewarded video: a close reloads the same tier
    {Format::RewardedVideo, H, Ev::Loaded, "Loaded", {"Admob_rAd_Loaded_H_Ecpm"}, {}, H},
    {Format::RewardedVideo, Md, Ev::Loaded, "Loaded", {"Admob_rAd_Loaded_M_Ecpm"}, {}, Md},
    {Format::RewardedVideo, L, Ev::Loaded, "Loaded", {"Admob_rAd_Loaded_L_Ecpm"}, {}, L},
    {Format::RewardedVideo, H, Ev::FailedToLoad, "Loading", {"Admob_rAd_NoInventery_H_Ecpm", "Admob_rAd_LoadRequest_M_Ecpm"}, {"load rv-medium"}, Md},
    {Format::RewardedVideo, Md, Ev::FailedToLoad, "Loading", {"Admob_rAd_NoInventery_M_Ecpm", "Admob_rAd_LoadRequest_L_Ecpm"}, {"load rv-low"}, L},
    {Format::RewardedVideo, L, Ev::FailedToLoad, "NoInventory", {"Admob_rAd_NoInventery_L_Ecpm"}, {"secondary load z-rv"}, Sec},
    {Format::RewardedVideo, H, Ev::Opening, "NotLoaded", {"Admob_rAd_Displayed_H_Ecpm"}, {}, H},
    {Format::RewardedVideo, Md, Ev::Opening, "NotLoaded", {"Admob_rAd_Displayed_M_Ecpm"}, {}, Md},
    {Format::RewardedVideo, L, Ev::Opening, "NotLoaded", {"Admob_rAd_Displayed_L_Ecpm"}, {}, L},
    {Format::RewardedVideo, H, Ev::FailedToShow, "NotLoaded", {}, {}, H},
    {Format::RewardedVideo, L, Ev::FailedToShow, "NotLoaded", {}, {}, L},
    {Format::RewardedVideo, H, Ev::EarnedReward, nullptr, {}, {}, H, 1},
    {Format::RewardedVideo, Md, Ev::EarnedReward, nullptr, {}, {}, Md, 1},
    {Format::RewardedVideo, L, Ev::EarnedReward, nullptr, {}, {}, L, 1},
    {Format::RewardedVideo, H, Ev::Closed, "Loading", {"Admob_rAd_Closed_H_Ecpm", "Admob_rAd_LoadRequest_H_Ecpm"}, {"create rewarded rv-high", "load rv-high"}, H},
    {Format::RewardedVideo, Md, Ev::Closed, "Loading", {"Admob_rAd_Closed_M_Ecpm", "Admob_rAd_LoadRequest_M_Ecpm"}, {"create rewarded rv-medium", "load rv-medium"}, Md},
    {Format::RewardedVideo, L, Ev::Closed, "Loading", {"Admob_rAd_Closed_L_Ecpm", "Admob_rAd_LoadRequest_L_Ecpm"}, {"create rewarded rv-low", "load rv-low"}, L},
    // Rewarded interstitial: FailedToLoad is the load result's error, FailedToShow a
    // failure to present, Opening the presentation, Closed the dismissal
    {Format::RewardedInterstitial, H, Ev::FailedToLoad, "Loading", {"Admob_riAd_NoInventery_H_Ecpm", "Admob_riAd_LoadRequest_M_Ecpm"}, {"load ri-medium"}, Md},
    {Format::RewardedInterstitial, Md, Ev::FailedToLoad, "Loading", {"Admob_riAd_NoInventery_M_Ecpm", "Admob_riAd_LoadRequest_L_Ecpm"}, {"load ri-low"}, L},
    {Format::RewardedInterstitial, L, Ev::FailedToLoad, "NoInventory", {"Admob_riAd_NoInventery_L_Ecpm"}, {}, H},
    {Format::RewardedInterstitial, H, Ev::FailedToShow, "NotLoaded", {}, {}, H},
    {Format::RewardedInterstitial, Md, Ev::FailedToShow, "NotLoaded", {}, {}, Md},
    {Format::RewardedInterstitial, H, Ev::Opening, "NotLoaded", {"Admob_riAd_Displayed_H_Ecpm"}, {}, H},
    {Format::RewardedInterstitial, Md, Ev::Opening, "NotLoaded", {"Admob_riAd_Displayed_M_Ecpm"}, {}, Md},
    {Format::RewardedInterstitial, L, Ev::Opening, "NotLoaded", {"Admob_riAd_Displayed_L_Ecpm"}, {}, L},
    {Format::RewardedInterstitial, H, Ev::Closed, "Loading", {"Admob_riAd_Closed_H_Ecpm", "Admob_riAd_LoadRequest_H_Ecpm"}, {"load ri-high"}, H, 1},
    {Format::RewardedInterstitial, Md, Ev::Closed, "Loading", {"Admob_riAd_Closed_M_Ecpm", "Admob_riAd_LoadRequest_H_Ecpm"}, {"load ri-high"}, H, 1},
    {Format::RewardedInterstitial, L, Ev::Closed, "Loading", {"Admob_riAd_Closed_L_Ecpm", "Admob_riAd_LoadRequest_H_Ecpm"}, {"load ri-high"}, H, 1},
    {Format::RewardedInterstitial, H, Ev::Paid, nullptr, {}, {}, H},
    {Format::RewardedInterstitial, Md, Ev::Paid, nullptr, {}, {}, Md},
    {Format::RewardedInterstitial, L, Ev::Paid, nullptr, {}, {}, L},
};
// clang-format on

const char* prefixOf(Format f) {
    switch (f) {
        case Format::Interstitial: return "int-";
        case Format::SmallBanner: return "sb-";
        case Format::MediumBanner: return "mb-";
        case Format::RewardedVideo: return "rv-";
        case Format::RewardedInterstitial: return "ri-";
    }
    return "";
}
// Builds the ad unit's name as the test networks know it: RewardedVideo with Medium gives "rv-" +
// "medium" = "rv-medium". The tier's number indexes the array, so High, Medium and Low must stay
// 0, 1 and 2, and Secondary must not be passed.
std::string unitOf(Format f, Tier t) {
    static const char* names[] = {"high", "medium", "low"};
    return std::string(prefixOf(f)) + names[static_cast<int>(t)];
}
// Returns a reference to the manager's table rather than a copy, so the status and the active tier
// are read through it both before and after the event.
const FormatTable& tableOf(Format f) {
    switch (f) {
        case Format::Interstitial: return M::interstitialTable();
        case Format::SmallBanner: return M::smallBannerTable();
        case Format::MediumBanner: return M::mediumBannerTable();
        case Format::RewardedVideo: return M::rewardedVideoTable();
        case Format::RewardedInterstitial: return M::rewardedInterstitialTable();
    }
    return M::interstitialTable();
}

// Takes one row through three stages: bringTo() makes the row's tier active, fire() sends the
// event without running a frame, and the test body runs the frame and compares.
class WaterfallRowTest : public AdsFixture, public ::testing::WithParamInterface<Row> {
protected:
    // Fails each tier above `t`, so that the format's active tier is t with t's load requested;
    // a rewarded interstitial gets its ad unless the row is about its load failing.
    void bringTo(Format f, Tier t, AdEvent e) {
        // The interstitial is the one format whose first load this test has to request itself.
        if (f == Format::Interstitial) manager->LoadInterstitialAd();
        // For Low, number 2, this fails High and then Medium; for High it does nothing. The order
        // matters, because each failure is what requests the next tier.
        for (int i = 0; i < static_cast<int>(t); ++i) fail(f, static_cast<Tier>(i));
        // A rewarded interstitial exists only once its load has succeeded, so its later events
        // need the filled ad kept in ri. For a FailedToLoad row the request must stay unanswered,
        // or fire() would have nothing left to fail.
        if (f == Format::RewardedInterstitial && e != Ev::FailedToLoad) {
            ri = answerRewardedInterstitial(unitOf(f, t), true);
            // Lets the manager take the ad over before the row's event is fired on it.
            frame();
        }
    }
    // Reports "No fill" for one tier and runs the frame in which the manager reacts. Without that
    // frame the next tier would not be requested yet when the loop comes to fail it.
    void fail(Format f, Tier t) {
        const std::string unit = unitOf(f, t);
        switch (f) {
            case Format::Interstitial: interstitial(unit)->events.failedToLoad(AdError{"No fill"}); break;
            // Both banner formats share one lookup; the sb- or mb- prefix of the unit tells them
            // apart.
            case Format::SmallBanner:
            case Format::MediumBanner: banner(unit)->events.failedToLoad(AdError{"No fill"}); break;
            case Format::RewardedVideo: rewarded(unit)->events.failedToLoad(AdError{"No fill"}); break;
            // There is no ad object to fire an event on here: the failure is the answer to the
            // load request itself.
            case Format::RewardedInterstitial: answerRewardedInterstitial(unit, false); break;
        }
        frame();
    }
    // Runs no frame on purpose. The test looks at the logs straight after this call to see that
    // the event alone has done nothing yet.
    void fire(Format f, Tier t, AdEvent e) {
        const std::string unit = unitOf(f, t);
        // Load failures go first because a rewarded interstitial has no ad at that point, and the
        // check on ri below would stop the row.
        if (e == Ev::FailedToLoad) {
            if (f == Format::RewardedInterstitial) answerRewardedInterstitial(unit, false);
            else fireOn(f, unit, e);
            return;
        }
        if (f == Format::RewardedInterstitial) {
            // A fatal assertion leaves only this function, not the test; here it keeps the calls
            // below from going through a null pointer.
            ASSERT_TRUE(ri);
            switch (e) {
                case Ev::FailedToShow: ri->events.failedToPresent(AdError{"x"}); break;
                case Ev::Opening: ri->events.presented(); break;
                case Ev::Closed: ri->events.dismissed(); break;
                case Ev::Paid: ri->events.paid(); break;
                // Catches a table row that asks for an event this format has no trigger for, such
                // as Loaded or EarnedReward, instead of letting it run with nothing fired.
                default: FAIL() << "no such event";
            }
            return;
        }
        fireOn(f, unit, e);
    }
    // Fires an event on the ad object of an interstitial, a banner or a rewarded video, found by
    // its unit name.
    void fireOn(Format f, const std::string& unit, AdEvent e) {
        // A generic lambda, compiled once for each type of event set passed in, so it may use only
        // the members that all of them have.
        auto run = [&](auto& events) {
            switch (e) {
                case Ev::Loaded: events.loaded(); break;
                case Ev::FailedToLoad: events.failedToLoad(AdError{"No fill"}); break;
                case Ev::Opening: events.opening(); break;
                case Ev::Closed: events.closed(); break;
                // An event without a case fires nothing, so a new row using one needs its trigger
                // added here or in the switch below.
                default: break;
            }
        };
        switch (f) {
            case Format::Interstitial: {
                auto ad = interstitial(unit);
                // The flag goes up before the event, so the ad already counts as loaded when the
                // manager hears of it.
                if (e == Ev::Loaded) ad->loaded = true;
                run(ad->events);
                break;
            }
            case Format::SmallBanner:
            case Format::MediumBanner: run(banner(unit)->events); break;
            case Format::RewardedVideo: {
                auto ad = rewarded(unit);
                if (e == Ev::Loaded) ad->loaded = true;
                // Handled apart from run(), whose body has to compile for interstitial and banner
                // events too.
                if (e == Ev::FailedToShow) ad->events.failedToShow(AdError{"x"});
                else if (e == Ev::EarnedReward) ad->events.earnedReward();
                else run(ad->events);
                break;
            }
            default: break;
        }
    }
    // Follows the table's pointer to the status variable itself, so each call reads the current
    // value.
    static AdsLoadingStatus& statusOf(Format f) { return *tableOf(f).status; }

    // Filled by bringTo(); stays null for the other formats and for rows about a failed load.
    std::shared_ptr<TestRewardedInterstitial> ri;
};

TEST_P(WaterfallRowTest, BehavesAsTheRowSays) {
    const Row& row = GetParam();
    readyManager();
    bringTo(row.format, row.tier, row.event);
    // Checks the preparation first: if the format is on another tier, the comparisons below would
    // be about the wrong ad.
    ASSERT_EQ(activeTier(tableOf(row.format)), row.tier);
    int paid = 0;
    // No show call is made in this test, so no callback is handed over that way; the reward hook
    // is set directly, before the event that may pay.
    M::NotifyReward = [&] { ++paid; };
    // A copy, although statusOf() returns a reference: it has to keep the old value for rows whose
    // status is nullptr.
    const AdsLoadingStatus before = statusOf(row.format);
    // Getting to Medium or Low has already logged loads and failures. Clearing both logs here
    // leaves only what the row's own event causes.
    calls->clear();
    sent->events.clear();

    fire(row.format, row.tier, row.event);
    EXPECT_TRUE(calls->empty() && sent->events.empty()) << "the event's work waits for the main thread";
    // Exactly one frame, so work that slipped to a later frame would be missing from the
    // comparison.
    frame();

    // The row's text is looked up among the enum's names and the result is used unchecked, so the
    // strings in the table must match those names exactly.
    const AdsLoadingStatus expected =
        row.status ? static_cast<AdsLoadingStatus>(*enumInfo<AdsLoadingStatus>().valueOf(row.status)) : before;
    // Compares names rather than numbers, so that a mismatch reads as "Loading" against "Loaded".
    EXPECT_EQ(*enumInfo<AdsLoadingStatus>().nameOf(static_cast<int>(statusOf(row.format))),
              *enumInfo<AdsLoadingStatus>().nameOf(static_cast<int>(expected)));
    EXPECT_EQ(sent->events, row.events);
    EXPECT_EQ(*calls, row.calls);
    EXPECT_EQ(activeTier(tableOf(row.format)), row.after);
    EXPECT_EQ(paid, row.paid);
}

INSTANTIATE_TEST_SUITE_P(Rows, WaterfallRowTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return rowName(info.param); });

}  // namespace
