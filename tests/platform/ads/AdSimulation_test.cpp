/*
 * Tests the ad simulation from its settings text to the callbacks it sends. The configuration
 * tests check the parsed values, or the single error line for a bad key or file. The tests after
 * them build a simulation from a configuration, register callbacks, start loads and shows, then
 * move the clock with pump and compare what was recorded. pump takes a point on the clock, not a
 * step, so the times within one simulation never go down. The last test goes through the engine's
 * settings instead, where a bad file must still leave a simulation to ask.
 */
#include "platform/ads/AdSimulation.h"
#include "QuietLog.h"
#include "TempPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/ads/AdNetworks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pb;

namespace {

std::map<std::string, std::string, std::less<>> keysOf(const std::string& toml) {
    const std::string path = pbtest::uniqueTempPath("pb_adsim_keys", ".toml");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // loadFile opens it.
    std::ofstream(path) << toml;
    Settings s;
    std::string why;
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(s.loadFile(path, why)) << why;
    std::filesystem::remove(path);
    return s.all();
}

TEST(AdSimulationConfigTest, ReadsEveryKindOfKey) {
    std::string error;
    // The units appear in both TOML forms, as inline tables and under a table header of their own,
    // and both must read alike.
    auto c = parseAdSimulation(keysOf(R"(
seed = 7
reachability = "carrier"
[primary]
initialize_delay = 1.5
initialize_fails = true
load_latency = 0
paid = "before_dismiss"
default_fill = 0.25
[primary.adapters]
"A.MobileAds" = "Ready"
"B" = "NotReady"
[secondary]
show_completion = "skipped"
[units.interstitial]
High = { unit = "u-high", fill = false }
Secondary = { unit = "z", fill = 0.5 }
[units.rewarded_interstitial.Low]
unit = "ri-low"
)"),
                               "sim.toml", error);
    // Stops here on a refusal, because the lines below dereference the result.
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->seed, 7u);
    EXPECT_EQ(c->reachability, Reachability::Carrier);
    EXPECT_DOUBLE_EQ(c->initializeDelay, 1.5);
    EXPECT_TRUE(c->initializeFails);
    EXPECT_DOUBLE_EQ(c->loadLatency, 0);
    EXPECT_TRUE(c->paidBeforeDismiss);
    // The quoted name contains a dot and must stay one adapter name, not become a nested table.
    EXPECT_EQ(c->adapters, (AdapterStatusMap{{"A.MobileAds", AdapterState::Ready}, {"B", AdapterState::NotReady}}));
    EXPECT_EQ(c->showCompletion, ShowCompletionState::Skipped);
    // Units are stored by format and tier, without the "units." in front.
    EXPECT_EQ(c->units.at("interstitial.High"), "u-high");
    // A fill written as a boolean becomes a probability, so false reads as 0.
    EXPECT_DOUBLE_EQ(c->fillOf("u-high", false), 0);
    EXPECT_DOUBLE_EQ(c->fillOf("z", true), 0.5);
    EXPECT_DOUBLE_EQ(c->fillOf("ri-low", false), 0.25) << "listed without a fill: the default";
    // With true as the second argument, a unit that is not listed falls back to 1.0, not to the
    // 0.25 that default_fill sets under [primary].
    EXPECT_DOUBLE_EQ(c->fillOf("unlisted", true), 1.0);
}

// Each case holds one mistake, so the message can only be about that key. The bad values cover an
// unknown name, a wrong type, a number out of range (-1 seconds, a fill of 2) and a unit without
// its identifier.
TEST(AdSimulationConfigTest, RefusesWithOneLineNamingTheKeyAndWhatWasExpected) {
    struct Case {
        const char* toml;
        const char* key;
        const char* expected;
    } cases[] = {
        {"[units.video]\nHigh = { unit = \"u\" }", "units.video", "a format"},
        {"[units.interstitial]\nHighest = { unit = \"u\" }", "units.interstitial.Highest",
         "a tier: High, Medium, Low or Secondary"},
        {"[units.small_banner]\nSecondary = { unit = \"u\" }", "units.small_banner.Secondary",
         "a tier: High, Medium or Low"},
        {"[secondary]\nshow_completion = \"done\"", "secondary.show_completion", "completed, skipped or undetermined"},
        {"[primary]\nload_latency = -1", "primary.load_latency", "a number of seconds"},
        {"[primary]\nload_latency = \"soon\"", "primary.load_latency", "a number of seconds"},
        {"[units.interstitial]\nHigh = { unit = \"u\", fill = 2 }", "units.interstitial.High.fill",
         "a fill probability"},
        {"[units.interstitial]\nHigh = { fill = true }", "units.interstitial.High.unit", "a unit identifier"},
        {"[units.interstitial]\nHigh = { unit = \"u\", color = 1 }", "units.interstitial.High.color", "unit or fill"},
        {"[primary.adapters]\nX = \"Maybe\"", "primary.adapters.X", "Ready or NotReady"},
        {"reachability = \"4g\"", "reachability", "wifi, carrier or none"},
        {"colour = 3", "colour", "a known key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        // Declared inside the loop, so a message left from the case before cannot satisfy the
        // checks.
        std::string error;
        EXPECT_FALSE(parseAdSimulation(keysOf(c.toml), "bad.toml", error));
        EXPECT_NE(error.find("bad.toml: "), std::string::npos) << error;
        // The key is matched together with ": expected ", so it must be named to its full depth: a
        // message about "units.interstitial" alone would not pass for
        // "units.interstitial.Highest".
        EXPECT_NE(error.find(std::string(c.key) + ": expected "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(AdSimulationConfigTest, AFileThatIsMissingOrDoesNotParseIsRefusedByName) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string broken = (dir / "pb_adsim_broken.toml").string();
    // The table header lacks its closing bracket, so the parse error belongs to the first line and
    // not to the valid second one.
    std::ofstream(broken) << "[primary\nload_latency = 1\n";
    std::string error;
    EXPECT_FALSE(loadAdSimulation(broken, error));
    EXPECT_NE(error.find(broken), std::string::npos) << error;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_FALSE(loadAdSimulation((dir / "pb_adsim_absent.toml").string(), error));
    // The same string still held the parse error, so this also shows that a new failure replaces
    // the old text.
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

TEST(AdSimulationConfigTest, TheShippedSimulationReads) {
    std::string error;
    auto c = loadAdSimulation(std::string(PAWBROOK_DATA) + "/ads/simulation.toml", error);
    ASSERT_TRUE(c) << error;
    // Tied to the contents of the shipped file: adding or removing a unit there means changing
    // this number.
    EXPECT_EQ(c->units.size(), 17u);
    EXPECT_EQ(c->units.at("interstitial.Secondary"), "sim-zorvex-interstitial");
}

// ---- the running simulation -------------------------------------------------------------------

class SimulationTest : public ::testing::Test {
protected:
    // With autoClose a shown ad ends when its time is up; without it the ad stays until
    // closeShowingAd. Each call destroys the simulation made before, so earlier references become
    // invalid.
    AdSimulation& make(AdSimulationConfig c, bool autoClose = true) {
        sim = std::make_unique<AdSimulation>(executor, std::move(c), autoClose);
        return *sim;
    }
    std::vector<std::string> seen;
    // Declared before the simulation that uses it, so that it is destroyed after it.
    Executor executor;
    std::unique_ptr<AdSimulation> sim;
};

TEST_F(SimulationTest, LoadsAnswerAfterTheirLatencyWithTheUnitsFill) {
    AdSimulationConfig c;
    c.loadLatency = 0.5;
    // A fill of 0 makes this unit fail, while "full" has no entry and loads with the default.
    c.fill["empty"] = 0;
    AdSimulation& s = make(c);
    auto full = s.primary().createInterstitial("full");
    auto empty = s.primary().createInterstitial("empty");
    // Goes over the addresses of the two owning pointers, so the ads stay owned outside the loop
    // and live until their callbacks come.
    for (auto* ad : {&full, &empty}) {
        // Captured by value in the callbacks below, because this local is gone by the time pump
        // runs them.
        const std::string unit = (*ad)->unitId();
        (*ad)->setEvents(
            {.loaded = [&, unit] { seen.push_back("loaded " + unit); },
             .failedToLoad = [&, unit](const AdError& e) { seen.push_back("failed " + unit + " " + e.message); },
             .opening = [&, unit] { seen.push_back("opening " + unit); },
             .closed = [&, unit] { seen.push_back("closed " + unit); }});
        (*ad)->loadAd({});
    }
    // Both loads start at clock 0 with a latency of 0.5, so 0.49 is just too early. At 0.5 both
    // answer, in the order they were requested.
    s.pump(0.49);
    EXPECT_TRUE(seen.empty());
    s.pump(0.5);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded full", "failed empty No fill"}));
    EXPECT_TRUE(full->isLoaded());

    seen.clear();
    full->show();
    // The simulation names the showing ad as soon as show returns, before the next pump.
    EXPECT_EQ(s.showingAd()->unit, "full");
    s.pump(0.5);
    EXPECT_EQ(seen, std::vector<std::string>{"opening full"});
    EXPECT_FALSE(full->isLoaded()) << "a shown ad is used up";
    // Shown at 0.5 for 2 s, the ad ends at 2.5, so it must still be up at 2.49.
    s.pump(2.49);
    EXPECT_TRUE(s.showingAd());
    s.pump(2.5);
    EXPECT_FALSE(s.showingAd());
    // The callback is checked only after a second pump at the same time, so the test does not
    // demand that "closed" arrives within the pump that ends the ad.
    s.pump(2.5);
    EXPECT_EQ(seen, (std::vector<std::string>{"opening full", "closed full"}));
}

TEST_F(SimulationTest, ARewardedAdClosedBeforeItsEndEarnsNothing) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        seen.clear();
        // Auto-close is off so that the test itself decides when the ad is closed, before or after
        // its end.
        AdSimulation& s = make({}, false);
        auto ad = s.primary().createRewarded("rv");
        ad->setEvents({.loaded = [] {},
                       .failedToLoad = [](const AdError&) {},
                       .opening = [&] { seen.push_back("opening"); },
                       .failedToShow = [&](const AdError&) { seen.push_back("failedToShow"); },
                       .earnedReward = [&] { seen.push_back("earned"); },
                       .closed = [&] { seen.push_back("closed"); }});
        ad->loadAd({});
        s.pump(1);
        ad->show();
        // The ad is shown at 1. A clock of 5 is past its end and earns the reward, while 1.5 is
        // still within it, so closing there must leave "earned" out.
        s.pump(watched ? 5 : 1.5);
        EXPECT_TRUE(s.showingAd()) << "without auto-close it waits for its close button";
        s.closeShowingAd();
        s.pump(5);
        EXPECT_EQ(seen, watched ? (std::vector<std::string>{"opening", "earned", "closed"})
                                : (std::vector<std::string>{"opening", "closed"}));
        // The ad was loaded once and that load is used up, so a second show without a new loadAd
        // must fail.
        ad->show();
        s.pump(5);
        EXPECT_EQ(seen.back(), "failedToShow") << "a used ad does not show again";
    }
}

TEST_F(SimulationTest, RewardedInterstitialPaidComesWhereTheFileSays) {
    for (bool paidFirst : {false, true}) {
        seen.clear();
        AdSimulationConfig c;
        c.paidBeforeDismiss = paidFirst;
        AdSimulation& s = make(c);
        // Declared outside the callback, which fills it only when pump delivers the load; the ad
        // is then kept alive here through the show.
        std::shared_ptr<RewardedInterstitialAd> ad;
        s.primary().loadRewardedInterstitial(
            "ri", {}, [&](std::shared_ptr<RewardedInterstitialAd> got, const std::optional<AdError>& e) {
                EXPECT_FALSE(e);
                ad = got;
            });
        s.pump(1);
        // The next line dereferences the pointer, so a load that has not arrived by 1 must stop
        // the test.
        ASSERT_TRUE(ad);
        ad->setEvents({.failedToPresent = [&](const AdError&) { seen.push_back("failed"); },
                       .presented = [&] { seen.push_back("presented"); },
                       .dismissed = [&] { seen.push_back("dismissed"); },
                       .paid = [&] { seen.push_back("paid"); }});
        // The reward comes through the callback given to show, unlike the other four, which are
        // set as events beforehand.
        ad->show([&] { seen.push_back("earned"); });
        s.pump(10);
        s.pump(10);
        // paidBeforeDismiss only swaps the last two entries; "presented" and "earned" come first
        // in both settings.
        EXPECT_EQ(seen, paidFirst ? (std::vector<std::string>{"presented", "earned", "paid", "dismissed"})
                                  : (std::vector<std::string>{"presented", "earned", "dismissed", "paid"}));
    }
}

// One object listens for initialization, loads and shows, so that a single list keeps the order
// across all three and not just within each.
class Recorder : public SecondaryInitListener, public SecondaryLoadListener, public SecondaryShowListener {
public:
    void OnInitializationComplete() override { seen.push_back("init"); }
    // The message text is dropped and only the error's name is recorded, which keeps the expected
    // lists independent of wording.
    void OnInitializationFailed(SecondaryInitError e, const std::string&) override {
        seen.push_back(std::string("init failed ") + errorName(e));
    }
    void OnAdsAdLoaded(const std::string& p) override { seen.push_back("loaded " + p); }
    void OnAdsFailedToLoad(const std::string& p, SecondaryLoadError e, const std::string&) override {
        seen.push_back("load failed " + p + " " + errorName(e));
    }
    void OnAdsShowFailure(const std::string& p, SecondaryShowError e, const std::string&) override {
        seen.push_back("show failed " + p + " " + errorName(e));
    }
    void OnAdsShowStart(const std::string& p) override { seen.push_back("start " + p); }
    void OnAdsShowClick(const std::string& p) override { seen.push_back("click " + p); }
    // Every state other than Completed and Skipped is written as undetermined, which is how
    // Unknown shows up in the test below.
    void OnAdsShowComplete(const std::string& p, ShowCompletionState s) override {
        seen.push_back("complete " + p +
                       (s == ShowCompletionState::Completed ? " completed"
                        : s == ShowCompletionState::Skipped ? " skipped"
                                                            : " undetermined"));
    }
    std::vector<std::string> seen;
};

TEST_F(SimulationTest, SecondaryPlacementsLoadShowAndCompleteAsConfigured) {
    AdSimulationConfig c;
    c.showCompletion = ShowCompletionState::Unknown;
    c.fill["none"] = 0;
    AdSimulation& s = make(c);
    auto r = std::make_shared<Recorder>();
    // Asked for before initialize, so this load must fail and is not held back until
    // initialization is done.
    s.secondary().load("early", r);
    s.secondary().initialize("game", true, r);
    s.pump(1);
    // Initialization is complete by now, so the failure is due only to the placement never having
    // been loaded.
    s.secondary().show("never-loaded", r);
    s.secondary().load("p", r);
    s.secondary().load("none", r);
    s.pump(2);
    // "p" was loaded by the pump at 2 and is shown at that same time; the pumps at 5 carry it past
    // its end.
    s.secondary().show("p", r);
    s.pump(2);
    s.pump(5);
    s.pump(5);
    const std::vector<std::string> expected{"load failed early INITIALIZE_FAILED",
                                            "init",
                                            "show failed never-loaded NOT_READY",
                                            "loaded p",
                                            "load failed none NO_FILL",
                                            "start p",
                                            "complete p undetermined"};
    // Comparing the whole list also rules out extra entries, such as a click or a second
    // completion.
    EXPECT_EQ(r->seen, expected);
}

TEST_F(SimulationTest, ARefusedFileFailsEveryLoad) {
    AdSimulationConfig c;
    c.refused = true;
    AdSimulation& s = make(c);
    auto banner = s.primary().createBanner("b", BannerSize::MediumRectangle, AdPosition::BottomLeft);
    bool failed = false;
    banner->setEvents(
        {.loaded = [] {}, .failedToLoad = [&](const AdError&) { failed = true; }, .opening = [] {}, .closed = [] {}});
    banner->loadAd({});
    // Filling the unit completely must not help: the refusal takes precedence over the unit's own
    // fill.
    s.setFill("b", 1);  // a refused file stays refused
    s.pump(1);
    EXPECT_TRUE(failed);
}

TEST_F(SimulationTest, VisibleBannersCarryTheirAnchors) {
    AdSimulation& s = make({});
    auto top = s.primary().createBanner("top", BannerSize::AnchoredAdaptive, AdPosition::Top);
    auto corner = s.primary().createBanner("corner", BannerSize::MediumRectangle, AdPosition::BottomLeft);
    // Neither banner has been loaded; being visible depends on show and hide, not on content.
    top->show();
    corner->show();
    // Moves a banner that is already showing, so the list must report the new anchor and not the
    // one it was created with.
    corner->setPosition(AdPosition::TopRight);
    top->hide();
    auto shown = s.visibleBanners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].unit, "corner");
    EXPECT_EQ(shown[0].position, AdPosition::TopRight);
    EXPECT_EQ(shown[0].size, BannerSize::MediumRectangle);
}

TEST(AdNetworksTest, ABadSimulationFileIsOneLogLineAndEveryAdFails) {
    pbtest::QuietLog quiet;
    // The log is shared by the whole process, so an earlier test's lines could otherwise satisfy
    // the checks below.
    Log::instance().clearHistory();
    Engine engine;
    // The path has to be set before the simulation is first asked for, since that call is what
    // reads it.
    engine.settings().set("ads.simulation", "/nonexistent/sim.toml");
    AdSimulation* sim = adSimulation(engine);
    // Even an unreadable file yields a simulation, marked as refused, so a caller gets failing ads
    // and not a null pointer.
    ASSERT_NE(sim, nullptr);
    EXPECT_TRUE(sim->config().refused);
    EXPECT_TRUE(Log::instance().contains("ads simulation: /nonexistent/sim.toml: no such file"));
    EXPECT_TRUE(Log::instance().contains("every ad fails to load"));
}

}  // namespace
