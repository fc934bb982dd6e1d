/*
 * Checks how the state of simulated ads reaches the overlay module that the interface draws from.
 * A test creates an ad or a banner through the simulation, loads and shows it, moves the clock
 * with pump, and calls publish before it reads the panel or the boxes. A full-screen ad appears as
 * the one panel, with its seconds left and a close action, while banners appear as boxes. The time
 * given to pump is a point on the clock, not a step.
 */
#include "engine/core/Engine.h"
#include "engine/core/Executor.h"
#include "engine/ui/Overlays.h"
#include "platform/ads/AdSimulation.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

class AdOverlaysTest : public ::testing::Test {
protected:
    // Each call replaces the simulation and destroys the one before, so a reference from an
    // earlier call must not be used afterwards.
    AdSimulation& make(AdSimulationConfig c = {}) {
        sim = std::make_unique<AdSimulation>(executor, std::move(c));
        return *sim;
    }
    Engine engine;
    // Refers to a module owned by the engine, so the engine has to be declared first.
    Overlays& overlays = engine.module<Overlays>();
    // Declared before the simulation, which is built on it: members are destroyed in reverse
    // order, so the executor outlives its user.
    Executor executor;
    std::unique_ptr<AdSimulation> sim;
};

TEST_F(AdOverlaysTest, AShownAdFillsThePanelUntilItsCloseActionRuns) {
    AdSimulation& s = make();
    std::vector<std::string> seen;
    auto ad = s.primary().createInterstitial("sim-int-high");
    ad->setEvents({.loaded = [] {},
                   .failedToLoad = [](const AdError&) {},
                   .opening = [&] { seen.push_back("opening"); },
                   .closed = [&] { seen.push_back("closed"); }});
    ad->loadAd({});
    s.pump(1);
    s.publish(overlays);
    EXPECT_FALSE(overlays.panel) << "nothing is showing yet";

    // This flag decides what happens when the ad's time is up: with it the ad waits for the close
    // action, and without it, as in the next test, the ad goes away by itself.
    overlays.setCloseDrawn(true);
    ad->show();
    s.pump(1.5);
    s.publish(overlays);
    ASSERT_TRUE(overlays.panel);
    EXPECT_EQ(overlays.panel->title, "Test ad: interstitial (sim-int-high)");
    EXPECT_DOUBLE_EQ(overlays.panel->secondsLeft, 1.5) << "shown at 1 for 2 s";
    s.pump(10);
    s.publish(overlays);
    ASSERT_TRUE(overlays.panel) << "with a close button drawn the ad waits for it";
    // The ad's time ran out at 3 and the clock is at 10; the remainder stops at 0 instead of going
    // down to -7.
    EXPECT_DOUBLE_EQ(overlays.panel->secondsLeft, 0);

    ASSERT_TRUE(overlays.panel->close);
    overlays.panel->close();
    // The close action takes effect at once, with no pump in between.
    EXPECT_FALSE(s.showingAd());
    s.pump(10);
    s.publish(overlays);
    EXPECT_FALSE(overlays.panel);
    // Pumping on after the close must not report "closed" a second time.
    EXPECT_EQ(seen, (std::vector<std::string>{"opening", "closed"}));
}

TEST_F(AdOverlaysTest, WithoutACloseButtonTheAdClosesByItself) {
    AdSimulation& s = make();
    auto ad = s.primary().createRewarded("sim-rv");
    ad->setEvents({.loaded = [] {},
                   .failedToLoad = [](const AdError&) {},
                   .opening = [] {},
                   .failedToShow = [](const AdError&) {},
                   .earnedReward = [] {},
                   .closed = [] {}});
    ad->loadAd({});
    s.pump(1);
    ad->show();
    s.publish(overlays);
    ASSERT_TRUE(overlays.panel);
    EXPECT_EQ(overlays.panel->title, "Test ad: rewarded video (sim-rv)");
    // Shown at 1 for 2 s, the ad is due to end at exactly 3, and reaching that time is enough to
    // close it.
    s.pump(3);
    s.publish(overlays);
    EXPECT_FALSE(overlays.panel);
    EXPECT_FALSE(s.showingAd());
}

TEST_F(AdOverlaysTest, BannersAreBoxesAtTheirAnchors) {
    struct Case {
        BannerSize size;
        AdPosition position;
        Rect rect;
        std::string label;
    };
    // The rectangles fit a 1280 by 720 area with its origin at the top left. A centred 320 wide
    // banner starts at 640 - 160 = 480, a bottom one at 720 - 50 = 670, and the 300 by 250 box
    // centres at 640 - 150 = 490 and 360 - 125 = 235.
    const Case cases[] = {
        {BannerSize::AnchoredAdaptive, AdPosition::Top, {480, 0, 320, 50}, "Test ad: banner (unit)"},
        {BannerSize::AnchoredAdaptive, AdPosition::Bottom, {480, 670, 320, 50}, "Test ad: banner (unit)"},
        {BannerSize::MediumRectangle, AdPosition::BottomLeft, {0, 470, 300, 250}, "Test ad: medium rectangle (unit)"},
        {BannerSize::MediumRectangle, AdPosition::TopRight, {980, 0, 300, 250}, "Test ad: medium rectangle (unit)"},
        {BannerSize::MediumRectangle, AdPosition::Center, {490, 235, 300, 250}, "Test ad: medium rectangle (unit)"},
        {BannerSize::AnchoredAdaptive, AdPosition::BottomRight, {960, 670, 320, 50}, "Test ad: banner (unit)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(adPositionName(c.position));
        // A new simulation for each case keeps the count at one box; the overlays are shared, and
        // each case ends by emptying them.
        AdSimulation& s = make();
        auto banner = s.primary().createBanner("unit", c.size, c.position);
        banner->setEvents({.loaded = [] {}, .failedToLoad = [](const AdError&) {}, .opening = [] {}, .closed = [] {}});
        banner->loadAd({});
        s.publish(overlays);
        EXPECT_TRUE(overlays.boxes.empty()) << "not shown yet";
        banner->show();
        s.publish(overlays);
        // The box is there from show onwards, before the load has answered; only its filled flag
        // waits for the content.
        ASSERT_EQ(overlays.boxes.size(), 1u);
        EXPECT_EQ(overlays.boxes[0].rect, c.rect);
        EXPECT_EQ(overlays.boxes[0].label, c.label);
        EXPECT_FALSE(overlays.boxes[0].filled) << "its content has not arrived";
        s.pump(1);
        s.publish(overlays);
        ASSERT_EQ(overlays.boxes.size(), 1u);
        EXPECT_TRUE(overlays.boxes[0].filled);
        banner->hide();
        s.publish(overlays);
        EXPECT_TRUE(overlays.boxes.empty());
    }
}

}  // namespace
