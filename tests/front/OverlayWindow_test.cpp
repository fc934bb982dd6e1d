/*
 * Draws real frames in a window and reads pixels back to check what is painted over the scene: a
 * simulated interstitial's panel and a dimming UIOverlay. Clicks go in through the same window, so
 * the tests also cover who receives them while an ad is showing. An ad must be loaded, then shown,
 * then given frames before its panel can be looked for.
 */
#include "WindowFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UIOverlay.h"
#include "front/FrontEnd.h"
#include "front/OverlayPainter.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/AdSimulation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace pb;

namespace {

using pbtest::Rgb;

class OverlayWindowTest : public pbtest::WindowFixture {
protected:
    void prepare(front::FrontEndOptions& options) override {
        engine->settings().set("ads.simulation", std::string(PAWBROOK_DATA) + "/ads/simulation.toml");
        options.sound = false;
    }

    // Frames until `done` holds, on the wall clock the simulation's thread runs on.
    bool framesUntil(const std::function<bool()>& done) {
        // The sleep is what lets time pass for the simulation, as frames alone could race through
        // the count. 500 rounds of 10 ms give it at least 5 seconds before giving up.
        for (int i = 0; i < 500 && !done(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Asked once more so that a condition met during the last round still counts.
        return done();
    }
    // A simulated interstitial, loaded (or given up on after the wait) and not yet shown.
    auto loadedInterstitial() {
        // A timeout is not reported here, so callers assert isLoaded() themselves. They also keep
        // the returned ad for as long as they work with it.
        auto ad = primaryAdNetwork(*engine).createInterstitial("sim-int-high");
        ad->setEvents({.loaded = [] {}, .failedToLoad = [](const AdError&) {}, .opening = [] {}, .closed = [] {}});
        ad->loadAd({});
        framesUntil([&] { return ad->isLoaded(); });
        return ad;
    }
};

// Bands rather than an exact colour, so small differences in rendering do not matter. The backdrop
// fails it, as its green is below 30.
bool teal(Rgb p) { return p.r < 60 && p.g > 90 && p.g < 150 && p.b > 100 && p.b < 160; }

TEST_F(OverlayWindowTest, AnInterstitialShowsAsAPanelAndItsCloseButtonClosesIt) {
    AdSimulation* sim = adSimulation(*engine);
    ASSERT_NE(sim, nullptr);
    auto ad = loadedInterstitial();
    ASSERT_TRUE(ad->isLoaded());
    frames(1);
    EXPECT_FALSE(teal(pixel(300, 360))) << "no panel before the ad shows";

    ad->show();
    frames(2);
    ASSERT_TRUE(sim->showingAd());
    EXPECT_TRUE(teal(pixel(300, 360))) << "the panel's card";
    Rgb backdrop = pixel(100, 100);
    EXPECT_TRUE(backdrop.r < 30 && backdrop.g < 30 && backdrop.b > 20 && backdrop.b < 45) << "the opaque backdrop";
    Rgb button = pixel(1150, 30);
    // Of a possible 765, so the pixel has to be close to white.
    EXPECT_GT(button.r + button.g + button.b, 600) << "the close button";

    // Past its show time the ad stays: in the window it waits for its close button.
    const double end = sim->showingAd()->closesAt;
    ASSERT_TRUE(framesUntil([&] { return sim->now() > end + 0.2; }));
    ASSERT_TRUE(sim->showingAd());

    click(600, 650);
    EXPECT_TRUE(sim->showingAd()) << "a click beside the button leaves the ad";
    // The painter is asked where its button is, so the click follows the layout if that changes.
    Rect close = front::OverlayPainter::closeButton();
    click(static_cast<int>(close.center().x), static_cast<int>(close.center().y));
    EXPECT_FALSE(sim->showingAd());
    frames(2);
    EXPECT_FALSE(teal(pixel(300, 360))) << "the panel is gone";
}

TEST_F(OverlayWindowTest, GuiControlsUnderAShowingAdTakeNoClicks) {
    ASSERT_TRUE(engine->scenes().loadSceneNow("sandbox"));
    AdSimulation* sim = adSimulation(*engine);
    ASSERT_NE(sim, nullptr);
    auto ad = loadedInterstitial();
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    frames(2);
    ASSERT_TRUE(sim->showingAd());
    // The sandbox's GUI probe button sits at (10, 10, 120, 30), under the panel.
    Log::instance().clearHistory();
    // The middle of the probe button: 10 + 120 / 2 and 10 + 30 / 2. The same click is repeated
    // once the ad is closed, which proves that the panel, and not a wrong position, kept the first
    // one out.
    click(70, 25);
    EXPECT_FALSE(Log::instance().contains("probe clicked")) << Log::instance().history();
    EXPECT_FALSE(Log::instance().contains("mark pressed"));
    EXPECT_TRUE(sim->showingAd());
    Rect close = front::OverlayPainter::closeButton();
    click(static_cast<int>(close.center().x), static_cast<int>(close.center().y));
    ASSERT_FALSE(sim->showingAd());
    click(70, 25);
    EXPECT_TRUE(Log::instance().contains("probe clicked")) << "with the ad gone the button answers again";
}

TEST_F(OverlayWindowTest, AnActiveOverlayDimsTheScreen) {
    GameObject* loading = engine->createObject("Loading");
    auto* overlay = loading->addComponent<UIOverlay>();
    overlay->text = "Loading…";
    overlay->dim = 1;
    // Starts inactive so that the same pixel can first be read without the overlay.
    loading->setActive(false);
    frames(1);
    Rgb clear = pixel(100, 100);
    loading->setActive(true);
    frames(1);
    Rgb dimmed = pixel(100, 100);
    EXPECT_EQ(dimmed.r + dimmed.g + dimmed.b, 0) << "an opaque black panel";
    EXPECT_GT(clear.r + clear.g + clear.b, 0) << "the clear colour is not black, so the test can fail";
    // Where the glyphs fall depends on the font, so a 160 by 40 area around the middle is searched
    // for its reddest pixel. The panel is black, so a bright one can only come from the text.
    Rgb text{0, 0, 0};
    for (int x = 560; x < 720 && text.r < 200; ++x)
        for (int y = 290; y < 330; ++y)
            if (Rgb p = pixel(x, y); p.r > text.r) text = p;
    EXPECT_GT(text.r, 200) << "white text over the panel";
}

}  // namespace
