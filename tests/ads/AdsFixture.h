/*
 * Builds an ad manager inside a small engine and lets a test play the part of the ad networks.
 * SetUp clears class-wide state and installs the networks, analytics and device before any manager
 * exists; makeManager then wires up the objects, and readyManager carries on through start and the
 * primary network's answer. Both networks write to one shared call list, so the order of calls
 * across them can be compared. A test looks up an ad by its unit, fires a callback and runs a
 * frame before checking the result.
 */
#pragma once
// An ad manager on the test networks: ids "int-high", "sb-medium", "ri-low", ... per format and
// tier, the secondary placements "z-int" and "z-rv", a recording analytics backend, a test device
// and a loading overlay. Callbacks are fired by hand; frame() runs what they posted.
#include "QuietLog.h"
#include "ads/AdmobAdsManager.h"
#include "ads/LoadingAds.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/TestAdNetworks.h"
#include "platform/analytics/Analytics.h"
#include "platform/device/TestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pbtest {

// The prefix goes in front of every id, so testIds("live-") gives "live-int-high" where the plain
// set has "int-high". A unit name in the call list therefore tells which set the manager chose.
inline pb::ADMobID testIds(const std::string& prefix = "") {
    pb::ADMobID ids;
    ids.ZorvexId = prefix + "z-game";
    ids.Zorvex_Interstitial_ID = prefix + "z-int";
    ids.Zorvex_RewardedVideo = prefix + "z-rv";
    ids.Intersitial_High_Ecpm = prefix + "int-high";
    ids.Intersitial_Medium_Ecpm = prefix + "int-medium";
    ids.Intersitial_Low_Ecpm = prefix + "int-low";
    ids.Anchored_adaptive_banners_High_Ecpm = prefix + "sb-high";
    ids.Anchored_adaptive_banners_Medium_Ecpm = prefix + "sb-medium";
    ids.Anchored_adaptive_banners_Low_Ecpm = prefix + "sb-low";
    ids.MediumBanner_High_Ecpm = prefix + "mb-high";
    ids.MediumBanner_Medium_Ecpm = prefix + "mb-medium";
    ids.MediumBanner_low_Ecpm = prefix + "mb-low";
    ids.RewardedVideo_High_Ecpm = prefix + "rv-high";
    ids.RewardedVideo_Medium_Ecpm = prefix + "rv-medium";
    ids.RewardedVideo_Low_Ecpm = prefix + "rv-low";
    ids.RewardedInt_High_Ecpm = prefix + "ri-high";
    ids.RewardedInt_Medium_Ecpm = prefix + "ri-medium";
    ids.RewardedInt_Low_Ecpm = prefix + "ri-low";
    return ids;
}

class AdsFixture : public ::testing::Test {
protected:
    using M = pb::AdmobAdsManager;

    void SetUp() override {
        // This state belongs to the class and outlasts any one manager, so it is cleared on both
        // sides of a test.
        M::resetClassState();
        pb::LoadingAds::Notify = nullptr;
        pb::Log::instance().clearHistory();
        // Must exist before the networks, which are handed this pointer. Later code empties the
        // list in place, because assigning a new one would leave the networks writing to the old.
        calls = std::make_shared<std::vector<std::string>>();
        primary = std::make_shared<pb::TestPrimaryAdNetwork>(engine.executor(), calls);
        secondary = std::make_shared<pb::TestSecondaryAdNetwork>(calls);
        pb::installAdNetworks(engine, primary, secondary);
        sent = &static_cast<pb::RecordingAnalytics&>(
            pb::installAnalytics(engine, std::make_unique<pb::RecordingAnalytics>()));
        device = &static_cast<pb::TestDevice&>(pb::installDevice(engine, std::make_unique<pb::TestDevice>()));
    }
    // Runs before the fixture's members are destroyed, so the engine is still there while the
    // class state is reset.
    void TearDown() override {
        M::resetClassState();
        pb::LoadingAds::Notify = nullptr;
    }

    // The manager with its overlay, built as a scene would: fields set before it wakes.
    M& makeManager(bool testMode = true) {
        // Everything up to finishBuild is one build step. Moving a field assignment after it would
        // let the manager wake without that value.
        engine.beginBuild();
        pb::GameObject* root = engine.createObject("AdManager");
        pb::GameObject* overlay = engine.createObject("Loading", root);
        overlay->setActive(false);
        manager = root->addComponent<M>();
        manager->EnableTestModeAds = testMode;
        // Both sets are filled whatever the mode, so picking the wrong one shows as a wrong unit
        // name rather than an empty one.
        manager->TestAdmob_ID = testIds();
        manager->AndroidAdmob_ID = testIds("live-");
        manager->Loading = overlay;
        loading = overlay->addComponent<pb::LoadingAds>();
        // The manager and its overlay point at each other, so both links have to be set within the
        // build.
        loading->handler = manager;
        engine.finishBuild();
        return *manager;
    }
    // Made, started, and told by the primary network that its adapter is ready.
    M& readyManager(bool testMode = true) {
        makeManager(testMode);
        frame();  // start: both networks initialise
        primary->initialized({{"GoogleMobileAds.Api.MobileAds", pb::AdapterState::Ready}});
        frame();  // the ready trigger runs on the main thread
        // Drops the calls and events of start-up, so a test that counts them sees just what it
        // caused itself.
        calls->clear();
        sent->events.clear();
        return *manager;
    }

    void frame(double dt = 1.0 / 60) { engine.frame(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    std::shared_ptr<pb::TestInterstitial> interstitial(const std::string& unit) {
        return pb::TestPrimaryAdNetwork::latest(primary->interstitials, unit);
    }
    std::shared_ptr<pb::TestBanner> banner(const std::string& unit) {
        return pb::TestPrimaryAdNetwork::latest(primary->banners, unit);
    }
    std::shared_ptr<pb::TestRewarded> rewarded(const std::string& unit) {
        return pb::TestPrimaryAdNetwork::latest(primary->rewardeds, unit);
    }
    // Answers the newest rewarded interstitial request for a unit; returns the ad on success.
    std::shared_ptr<pb::TestRewardedInterstitial> answerRewardedInterstitial(const std::string& unit, bool fill) {
        auto& loads = primary->rewardedInterstitialLoads;
        // Searches from the back to find the newest request. Answered requests stay in the list,
        // so a second call without a new request answers the same one again.
        auto it = std::find_if(loads.rbegin(), loads.rend(), [&](const auto& l) { return l.unit == unit; });
        EXPECT_NE(it, loads.rend()) << "no request for " << unit;
        // The expectation above records a failure but does not stop the function, so this return
        // keeps the end iterator from being dereferenced.
        if (it == loads.rend()) return nullptr;
        std::shared_ptr<pb::TestRewardedInterstitial> ad;
        if (fill) {
            // The ad is made here and given the shared call list, so its calls appear among those
            // of the networks.
            ad = std::make_shared<pb::TestRewardedInterstitial>(unit, calls);
            it->result(ad, std::nullopt);
        } else {
            // A result carries either an ad or an error. Here the ad is null, and the caller gets
            // null back too.
            it->result(nullptr, pb::AdError{"No fill"});
        }
        return ad;
    }
    bool called(const std::string& call) const { return std::count(calls->begin(), calls->end(), call) > 0; }
    int countOf(const std::string& call) const {
        return static_cast<int>(std::count(calls->begin(), calls->end(), call));
    }
    bool sentEvent(const std::string& name) const {
        return std::count(sent->events.begin(), sent->events.end(), name) > 0;
    }

    QuietLog quiet_;
    pb::Engine engine;
    pb::TestAdLog calls;
    std::shared_ptr<pb::TestPrimaryAdNetwork> primary;
    std::shared_ptr<pb::TestSecondaryAdNetwork> secondary;
    pb::RecordingAnalytics* sent = nullptr;
    pb::TestDevice* device = nullptr;
    // Null until makeManager runs, as is the overlay pointer below. Neither owns its component.
    M* manager = nullptr;
    pb::LoadingAds* loading = nullptr;
};

}  // namespace pbtest
