/*
 * Drives the ad manager through its interstitial and rewarded entry points and checks when, and in
 * what order, the overlay, the network calls and the game's callback come. Time moves only as a
 * test runs frames, so an elapsed time is a count of steps: seven make 0.35 s. The manager's state
 * is partly static and the call log keeps growing, so a test resets or clears them before the part
 * it measures.
 */
#include "AdsFixture.h"

using namespace pb;
using namespace pbtest;

namespace {

using M = AdmobAdsManager;

class FacadeTest : public AdsFixture {
protected:
    // Frames of 0.05 s, so that the overlay's steps land on whole frames.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) frame(0.05);
    }
    bool overlayActive() const { return manager->Loading->activeSelf(); }
};

TEST_F(FacadeTest, TheCallbackComesAboutPointThreeSecondsLaterWhetherOrNotAnAdWasShown) {
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        // Statuses live in static members, so without this the second pass would start from what
        // the first one left.
        M::resetClassState();
        M& m = readyManager();
        if (loaded) {
            m.LoadInterstitialAd();
            interstitial("int-high")->loaded = true;
            interstitial("int-high")->events.loaded();
            frame();
        }
        const double start = engine.time().time;
        // Elapsed time is never negative, so -1 stands for "has not run yet".
        double ranAt = -1;
        m.ShowInt([&] { ranAt = engine.time().time - start; }, false, false, false);
        EXPECT_TRUE(overlayActive());
        // 5 x 0.05 = 0.25 s, past the show at 0.2 s and short of the callback at 0.3 s.
        step(5);
        EXPECT_LT(ranAt, 0) << "not before 0.3 s";
        EXPECT_EQ(called("show int-high"), loaded) << "the ad is asked for at 0.2 s";
        step(2);
        EXPECT_NEAR(ranAt, 0.3, 0.051);
        EXPECT_TRUE(overlayActive()) << "the overlay stays another 0.1 s";
        step(4);
        EXPECT_FALSE(overlayActive());
        engine.destroy(m.gameObject());
        frame();
    }
}

TEST_F(FacadeTest, TimeScaledCallbackFindsTheOverlayGoneAndCanFreezeTime) {
    M& m = readyManager();
    // Starts true so that a callback that never runs fails the check below.
    bool overlayAtCallback = true;
    double ranAt = -1;
    const double start = engine.time().time;
    m.ShowInt(
        [&] {
            overlayAtCallback = overlayActive();
            ranAt = engine.time().time - start;
            engine.setTimeScale(0);
        },
        false, false, true);
    step(8);
    EXPECT_FALSE(overlayAtCallback);
    EXPECT_NEAR(ranAt, 0.3, 0.051);
    step(20);
    EXPECT_FALSE(overlayActive());
}

TEST_F(FacadeTest, WithTimeFrozenTheOverlayStaysUntilPlayResumes) {
    M& m = readyManager();
    engine.setTimeScale(0);
    int runs = 0;
    m.ShowInt([&] { ++runs; }, false, false, false);
    // 100 frames would be 5 s of running time, far beyond 0.3 s, so the sequence must be counting
    // scaled time.
    step(100);
    EXPECT_TRUE(overlayActive());
    EXPECT_EQ(runs, 0);
    engine.setTimeScale(1);
    step(7);
    EXPECT_EQ(runs, 1);
    step(4);
    EXPECT_FALSE(overlayActive());
}

TEST_F(FacadeTest, ALevelEntrySwapsTheBannersAndRunsItsCallbackInTheSameStep) {
    M& m = readyManager();
    m.LoadInterstitialAd();
    interstitial("int-high")->loaded = true;
    interstitial("int-high")->events.loaded();
    frame();
    calls->clear();
    m.ShowInt([&] { calls->push_back("callback"); }, true, true, false);
    step(5);
    EXPECT_EQ(*calls, std::vector<std::string>{"show int-high"});
    calls->clear();
    step(2);
    // The whole log is compared, so the repeated hide counts too, and the callback has to come
    // after the banner swap.
    const std::vector<std::string> expected{"hide mb-high", "hide sb-high",         "hide sb-high",
                                            "show sb-high", "position sb-high Top", "callback"};
    EXPECT_EQ(*calls, expected);
}

TEST_F(FacadeTest, AShowIntDuringARunningSequenceOnlyReplacesItsCallback) {
    M& m = readyManager();
    std::vector<int> ran;
    m.ShowInt([&] { ran.push_back(1); }, false, false, false);
    step(2);
    m.ShowInt([&] { ran.push_back(2); }, false, true, false);
    // Now 0.35 s after the first call but only 0.25 s after the second: a restarted sequence would
    // not have run its callback yet.
    step(5);
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_TRUE(called("show sb-high")) << "the running sequence uses the new values";
    // 0.45 s after the second call, late enough for a second sequence to show itself by another
    // entry.
    step(4);
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(FacadeTest, RewardedPressesAlternateAndAPressWithNothingLoadedIsLost) {
    M& m = readyManager();
    int paid = 0;
    // With nothing loaded a press only reports its attempt, and the next press still moves on to
    // the other format.
    for (int press = 0; press < 3; ++press) m.ShowRewardedAdsBoth([&] { ++paid; });
    const std::vector<std::string> expected{"Admob_rAd_ShowCall_H_Ecpm", "Admob_riAd_ShowCall_H_Ecpm",
                                            "Admob_rAd_ShowCall_H_Ecpm"};
    EXPECT_EQ(sent->events, expected);
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(paid, 0);
    m.a = 7;  // any other value does nothing
    m.ShowRewardedAdsBoth([&] { ++paid; });
    EXPECT_EQ(sent->events.size(), 3u);
}

TEST_F(FacadeTest, ShowRewardVideoPaysWithTheConsoleLine) {
    M& m = readyManager();
    auto high = rewarded("rv-high");
    high->loaded = true;
    high->events.loaded();
    frame();
    // This entry point takes no callback, so the log line is the evidence of the reward.
    m.ShowRewardVideo();
    high->events.earnedReward();
    frame();
    EXPECT_TRUE(Log::instance().contains("RewardGiven"));
}

TEST_F(FacadeTest, FindReturnsTheManagerOrNothing) {
    EXPECT_EQ(Handler::find(engine), nullptr);
    M& m = makeManager();
    EXPECT_EQ(Handler::find(engine), &m);
}

}  // namespace
