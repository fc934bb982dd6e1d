/*
 * Drives the level's pause panel and the menu's shop panel through a real engine on tiny scene
 * files. SetUp writes those scenes to a temporary folder and starts an engine on it; each test
 * then loads a scene, calls a panel's methods directly and runs frames so that timed steps and
 * scene switches can happen. The ad facade is installed only by the test that needs it, since
 * pausing depends on it.
 */
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "menu/Custom.h"
#include "menu/MainPanel.h"
#include "menu/Main_panel.h"
#include "platform/device/TestDevice.h"
#include "support/AppRecordingAds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pb;
using pbtest::AppRecordingAds;
namespace fs = std::filesystem;

namespace {

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::instance().clearHistory();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::path(::testing::TempDir()) / ("panels_" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["level", "menu", "dum1", "dum1MPZahrada"]})";
        std::ofstream(dir / "scenes/level.json") << R"({"objects": [
            {"name": "Panel", "components": [{"type": "Custom", "pause": "@/Pause", "gameplayBTn": "@/Controls"}]},
            {"name": "Pause", "active": false}, {"name": "Controls"}]})";
        std::ofstream(dir / "scenes/menu.json") << R"({"objects": [
            {"name": "Shop", "components": [{"type": "Main_panel", "HATTSELECT": "@/H", "Ds": "@/D", "MainScreen": "@/M",
                "DHS": "@/House", "DogGlass": "@/G", "dogCollars": "@/C", "dogPendants": "@/P"}]},
            {"name": "H"}, {"name": "D"}, {"name": "M"}, {"name": "House", "active": false}, {"name": "G"}, {"name": "C"},
            {"name": "P"}]})";
        // An empty object is enough here: these scenes are only switched to, and their name is
        // then read.
        for (const char* s : {"dum1", "dum1MPZahrada"})
            std::ofstream(dir / "scenes" / (std::string(s) + ".json")) << "{}";
        EngineConfig c;
        c.dataDir = dir.string();
        e = std::make_unique<Engine>(c);
        ASSERT_TRUE(e->scenes().loadCatalogue());
        installDevice(*e, std::make_unique<TestDevice>());
    }
    void TearDown() override { fs::remove_all(dir); }
    void seconds(double s) {
        // Rounds to whole frames: 0.25 s gives 15 and 0.1 s gives 6.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) e->frame(1.0 / 60);
    }

    // Declared first and so destroyed last, after the engine.
    pbtest::QuietLog quiet_;
    fs::path dir;
    std::unique_ptr<Engine> e;
};

TEST_F(PanelsTest, PauseFreezesPlayOnlyAfterTheOverlayAndResumeUndoesIt) {
    AppRecordingAds* ads = AppRecordingAds::install(*e);
    ASSERT_TRUE(e->scenes().loadSceneNow("level"));
    Custom* panel = e->findObjectOfType<Custom>();
    panel->paused();
    seconds(0.25);
    EXPECT_EQ(e->time().timeScale, 1) << "still playing while the overlay runs";
    // Brings the total to 21 frames, 0.35 s, so the freeze must come after frame 15 and by frame
    // 21.
    seconds(0.1);
    EXPECT_EQ(e->time().timeScale, 0);
    EXPECT_TRUE(e->findByPath("/Pause"));
    EXPECT_FALSE(e->findByPath("/Controls"));
    EXPECT_EQ(ads->calls,
              (std::vector<std::string>{"ShowInterstitialAd", "HideMediumBannerEvent", "ShowMediumBanner"}));
    panel->ResumeGame();
    EXPECT_EQ(e->time().timeScale, 1);
    EXPECT_FALSE(e->findByPath("/Pause"));
    // Only the last two calls belong to resuming; the three before them were compared above.
    EXPECT_EQ(std::vector<std::string>(ads->calls.end() - 2, ads->calls.end()),
              (std::vector<std::string>{"HideMediumBannerEvent", "LoadInterstitialAd"}));
}

TEST_F(PanelsTest, WithoutTheFacadePauseDoesNothingButLeavingStillWorks) {
    ASSERT_TRUE(e->scenes().loadSceneNow("level"));
    Custom* panel = e->findObjectOfType<Custom>();
    panel->paused();
    seconds(1);
    EXPECT_EQ(e->time().timeScale, 1);
    EXPECT_FALSE(e->findByPath("/Pause"));

    const struct {
        void (Custom::*leave)();
        const char* scene;
    } cases[] = {
        {&Custom::back2Home, "menu"}, {&Custom::restart_Scene1, "dum1"}, {&Custom::restart_Scene2, "dum1MPZahrada"}};
    for (const auto& c : cases) {
        // Each way out has replaced the scene, so the level is loaded again and its panel looked
        // up anew.
        ASSERT_TRUE(e->scenes().loadSceneNow("level"));
        (e->findObjectOfType<Custom>()->*c.leave)();
        e->frame(1.0 / 60);
        EXPECT_EQ(e->scenes().activeScene().name, c.scene);
    }
}

TEST_F(PanelsTest, ReloadRestartsTheLevelWithPlayRunning) {
    ASSERT_TRUE(e->scenes().loadSceneNow("level"));
    // The Ref turns empty once its object is destroyed, which a plain pointer could not show.
    Ref<GameObject> old(e->findByPath("/Panel"));
    // Starts from frozen time, as in a pause, so the final scale of 1 must have been set on the
    // way.
    e->setTimeScale(0);
    e->findObjectOfType<Custom>()->Reload();
    e->frame(1.0 / 60);
    EXPECT_EQ(e->scenes().activeScene().name, "level");
    EXPECT_FALSE(old) << "a fresh copy of the level";
    EXPECT_EQ(e->time().timeScale, 1);
}

TEST_F(PanelsTest, ShopPanelsShowOneAtATime) {
    ASSERT_TRUE(e->scenes().loadSceneNow("menu"));
    Main_panel* shop = e->findObjectOfType<Main_panel>();
    shop->hatt();
    shop->DogHouse();
    std::vector<std::string> shown;
    for (const char* n : {"H", "D", "M", "House", "G", "C", "P"})
        if (e->findByPath(std::string("/") + n)) shown.push_back(n);
    // Every panel but House starts active, so this also proves that the others were closed.
    EXPECT_EQ(shown, std::vector<std::string>{"House"});
    shop->DogPendants();
    EXPECT_TRUE(Log::instance().contains("abc\n"));
    EXPECT_TRUE(e->findByPath("/P"));
    EXPECT_FALSE(e->findByPath("/House"));
}

}  // namespace
