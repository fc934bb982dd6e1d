/*
 * Compares the analytics name of each ad event value with a written-out table, then checks that
 * the log helper delivers those names. The table is indexed by value, so its order matters as much
 * as its text, and a second test ties chosen enumerators to their numbers to catch a moved or
 * inserted one. The helper's static calls take no engine, so the fixture installs a recording
 * backend in its own engine and expects the calls to arrive there.
 */
#include "ads/AdmobEvents.h"
#include "QuietLog.h"
#include "ads/Admob_LogHelper.h"
#include "engine/core/Engine.h"
#include "platform/analytics/Analytics.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

// Every value's analytics name, by value 0 to 94; null where the value sends nothing.
const char* const kExpectedNames[kAdmobEventCount] = {
    "AdmobInitializing",
    "AdmobInitialized",
    "Admob_iAd_LoadRequest_H_Ecpm",
    "Admob_iAd_LoadRequest_M_Ecpm",
    "Admob_iAd_LoadRequest_L_Ecpm",
    "Admob_iAd_ShowCall_H_Ecpm",
    "Admob_iAd_ShowCall_M_Ecpm",
    "Admob_iAd_ShowCall_L_Ecpm",
    "Admob_iAd_WillDisplay_H_Ecpm",
    "Admob_iAd_WillDisplay_M_Ecpm",
    "Admob_iAd_WillDisplay_L_Ecpm",
    "Admob_iAd_Displayed_H_Ecpm",
    "Admob_iAd_Displayed_M_Ecpm",
    "Admob_iAd_Displayed_L_Ecpm",
    "Admob_iAd_NoInventery_H_Ecpm",
    "Admob_iAd_NoInventery_M_Ecpm",
    "Admob_iAd_NoInventery_L_Ecpm",
    "Admob_iAd_Closed_H_Ecpm",
    "Admob_iAd_Closed_M_Ecpm",
    "Admob_iAd_Closed_L_Ecpm",
    "Admob_iAd_Loaded_H_Ecpm",
    "Admob_iAd_Loaded_M_Ecpm",
    "Admob_iAd_Loaded_L_Ecpm",
    "Admob_AB_LoadRequest_H_Ecpm",
    "Admob_AB_LoadRequest_M_Ecpm",
    "Admob_AB_LoadRequest_L_Ecpm",
    "Admob_AB_ShowCall_H_Ecpm",
    "Admob_AB_ShowCall_M_Ecpm",
    "Admob_AB_ShowCall_L_Ecpm",
    "Admob_AB_Loaded_H_Ecpm",
    "Admob_AB_Loaded_M_Ecpm",
    "Admob_AB_Loaded_L_Ecpm",
    "Admob_AB_Displayed_H_Ecpm",
    "Admob_AB_Displayed_M_Ecpm",
    "Admob_AB_Displayed_L_Ecpm",
    "Admob_AB_NoInventory_H_Ecpm",
    "Admob_AB_NoInventory_M_Ecpm",
    "Admob_AB_NoInventory_L_Ecpm",
    "Admob_MB_LoadRequest_H_Ecpm",
    "Admob_MB_LoadRequest_M_Ecpm",
    "Admob_MB_LoadRequest_L_Ecpm",
    "Admob_MB_ShowCall_H_Ecpm",
    "Admob_MB_ShowCall_M_Ecpm",
    "Admob_MB_ShowCall_L_Ecpm",
    "Admob_MB_Loaded_H_Ecpm",
    "Admob_MB_Loaded_M_Ecpm",
    "Admob_MB_Loaded_L_Ecpm",
    "Admob_MB_Displayed_H_Ecpm",
    "Admob_MB_Displayed_M_Ecpm",
    "Admob_MB_Displayed_L_Ecpm",
    "Admob_MB_NoInventory_H_Ecpm",
    "Admob_MB_NoInventory_M_Ecpm",
    "Admob_MB_NoInventory_L_Ecpm",
    "Admob_rAd_LoadRequest_H_Ecpm",
    "Admob_rAd_LoadRequest_M_Ecpm",
    "Admob_rAd_LoadRequest_L_Ecpm",
    "Admob_rAd_ShowCall_H_Ecpm",
    "Admob_rAd_ShowCall_M_Ecpm",
    "Admob_rAd_ShowCall_L_Ecpm",
    "Admob_rAd_WillDisplay_H_Ecpm",
    "Admob_rAd_WillDisplay_M_Ecpm",
    "Admob_rAd_WillDisplay_L_Ecpm",
    "Admob_rAd_Displayed_H_Ecpm",
    "Admob_rAd_Displayed_M_Ecpm",
    "Admob_rAd_Displayed_L_Ecpm",
    "Admob_rAd_NoInventery_H_Ecpm",
    "Admob_rAd_NoInventery_M_Ecpm",
    "Admob_rAd_NoInventery_L_Ecpm",
    "Admob_rAd_Closed_H_Ecpm",
    "Admob_rAd_Closed_M_Ecpm",
    "Admob_rAd_Closed_L_Ecpm",
    "Admob_rAd_Loaded_H_Ecpm",
    "Admob_rAd_Loaded_M_Ecpm",
    "Admob_rAd_Loaded_L_Ecpm",
    nullptr,
    nullptr,
    nullptr,
    "Admob_riAd_LoadRequest_H_Ecpm",
    "Admob_riAd_LoadRequest_M_Ecpm",
    "Admob_riAd_LoadRequest_L_Ecpm",
    "Admob_riAd_ShowCall_H_Ecpm",
    "Admob_riAd_ShowCall_M_Ecpm",
    "Admob_riAd_ShowCall_L_Ecpm",
    "Admob_riAd_NoInventery_H_Ecpm",
    "Admob_riAd_NoInventery_M_Ecpm",
    "Admob_riAd_NoInventery_L_Ecpm",
    "Admob_riAd_Displayed_H_Ecpm",
    "Admob_riAd_Closed_H_Ecpm",
    nullptr,
    "Admob_riAd_Displayed_M_Ecpm",
    "Admob_riAd_Closed_M_Ecpm",
    nullptr,
    "Admob_riAd_Displayed_L_Ecpm",
    "Admob_riAd_Closed_L_Ecpm",
    nullptr,
};

TEST(AdmobEventsTest, EveryValueSendsItsNameAndRewardsSendNothing) {
    for (int v = 0; v < kAdmobEventCount; ++v) {
        // Adds the value to any failure message inside the loop, since the names alone would not
        // show which index went wrong.
        SCOPED_TRACE(v);
        const std::optional<std::string> name = admobEventName(v);
        // Both sides are optionals, so a missing name fails the comparison instead of being
        // dereferenced. Six values take the other branch: 74 to 76, 88, 91 and 94.
        if (kExpectedNames[v]) EXPECT_EQ(name, std::optional<std::string>(kExpectedNames[v]));
        else EXPECT_FALSE(name.has_value()) << *name;
    }
    // -1 and 95 sit directly outside the range 0 to 94, so an off-by-one bound shows here.
    // Out-of-range numbers must give no name.
    for (int outside : {-1, 95, 1000}) EXPECT_FALSE(admobEventName(outside).has_value()) << outside;
}

// Pins the first value of several groups and some from inside them. For example, the small banner
// group starts at 23 with three loads and three show calls, so its loaded tiers are 29 to 31 and
// the medium one is 30.
TEST(AdmobEventsTest, NumberingFollowsTheDeclaredOrder) {
    struct Case {
        AdmobEvents e;
        int value;
    } cases[] = {
        {AdmobEvents::Initializing, 0},
        {AdmobEvents::LoadInterstitial_High_Ecpm, 2},
        {AdmobEvents::SmallBanner_Load_HighEcpm, 23},
        {AdmobEvents::SmallBannner_Loaded_MediumEcpm, 30},
        {AdmobEvents::MediumBanner_Load_HighEcpm, 38},
        {AdmobEvents::LoadRewardedVideo_High_Ecpm, 53},
        {AdmobEvents::RewardedAdReward_H_ECPM, 74},
        {AdmobEvents::LoadRewardedInterstitialAd_H_ECPM, 77},
        {AdmobEvents::RewardedInterstitialAdClosed_M_ECPM, 90},
        {AdmobEvents::RewardedInterstitialAdReward_L_ECPM, 94},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<int>(c.e), c.value);
}

class LogHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ownership of the backend moves into the call. The downcast relies on the returned
        // reference being that same object, and the pointer kept here owns nothing.
        sent = &static_cast<RecordingAnalytics&>(installAnalytics(engine, std::make_unique<RecordingAnalytics>()));
    }
    // Declared before the engine, so it is constructed first and destroyed last, and covers the
    // engine's whole life.
    pbtest::QuietLog quiet_;
    Engine engine;
    RecordingAnalytics* sent = nullptr;
};

TEST_F(LogHelperTest, SendsThroughTheSessionsAnalytics) {
    Admob_LogHelper::LogSender(AdmobEvents::Interstilial_NoInventory_Medium_Ecpm);
    Admob_LogHelper::LogSender(AdmobEvents::SmallBannner_Loaded_MediumEcpm);
    Admob_LogHelper::LogSender(AdmobEvents::RewardedInterstitialAdReward_M_ECPM);  // sends nothing
    Admob_LogHelper::LogSender(static_cast<AdmobEvents>(120));                     // sends nothing
    // Free text goes out exactly as given, without the table.
    Admob_LogHelper::LogGAEvent("Load_Zorvex_Int");
    Admob_LogHelper::MissionOrLevelCompletedEventLog("House", 3);
    Admob_LogHelper::MissionOrLevelStartedEventLog("Garden", 12);
    // An empty name and level 0 are still sent. The empty name leaves two underscores together,
    // giving LevelFail__Level_0.
    Admob_LogHelper::MissionOrLevelFailEventLog("", 0);
    // Eight calls give six events, in call order, because the reward value and the out-of-range
    // 120 add nothing.
    const std::vector<std::string> expected{
        "Admob_iAd_NoInventery_M_Ecpm", "Admob_AB_Loaded_M_Ecpm",       "Load_Zorvex_Int",
        "LevelComplete_House_Level_3",  "LevelStarted_Garden_Level_12", "LevelFail__Level_0"};
    EXPECT_EQ(sent->events, expected);
    // Reads the events back through the engine, which shows that the recorder held by pointer is
    // the one the engine reports from.
    EXPECT_EQ(analyticsEventsSent(engine), expected);
}

}  // namespace
