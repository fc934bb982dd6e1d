/*
 * Runs the rotating promo banner and the fetched promo tiles in a real engine, on scenes written
 * to a temporary directory. The banner tests switch scenes with visit() and leave(), so what lasts
 * from one visit to the next is held outside the scene, above all in the preferences. Engine time
 * advances by frames of a sixtieth of a second, and a test device records the links opened. The
 * online test also waits in real time, since its pictures and texts come from a local HTTP server.
 */
#include "QuietLog.h"
#include "ads/LoadCp.h"
#include "ads/Poutac.h"
#include "ads/cpManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISprite.h"
#include "platform/device/TestDevice.h"
#include "support/LocalHttpServer.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace pb;
namespace fs = std::filesystem;

namespace {

// "menu" holds a promo banner with three promos; "elsewhere" is any other scene.
class PromoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::instance().clearHistory();
        // The process id keeps test processes that run side by side out of each other's files,
        // which matters because TearDown deletes the whole directory.
        dir = fs::path(::testing::TempDir()) / ("promo_" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["menu", "elsewhere"]})";
        std::ofstream(dir / "scenes/elsewhere.json") << R"({"objects": []})";
        // The promos start inactive, so any that shown() finds active was switched on by the
        // banner. The id list is left empty here, and the ids come from the promo.ids setting.
        std::ofstream(dir / "scenes/menu.json") << R"({"objects": [{"name": "Promo",
            "components": [{"type": "Poutac", "poutac": ["@./P0", "@./P1", "@./P2"], "ID_hry": []}],
            "children": [{"name": "P0", "active": false}, {"name": "P1", "active": false}, {"name": "P2", "active": false}]}]})";
        EngineConfig c;
        c.dataDir = dir.string();
        e = std::make_unique<Engine>(c);
        ASSERT_TRUE(e->scenes().loadCatalogue());
        e->settings().set("links.store_prefix", "https://store.example/?id=");
        // The uneven spacing is deliberate input: promo 1 must open the page for "two", without
        // the leading space.
        e->settings().set("promo.ids", "one, two,three");
        dev = static_cast<TestDevice*>(&installDevice(*e, std::make_unique<TestDevice>()));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Opens the menu; -1 when the banner is hidden, else the promo shown.
    int visit() {
        // The scene is loaded at once, but one frame has to pass before the banner's choice is
        // read.
        EXPECT_TRUE(e->scenes().loadSceneNow("menu"));
        frames(1);
        return shown();
    }
    void leave() { EXPECT_TRUE(e->scenes().loadSceneNow("elsewhere")); }
    int shown() {
        GameObject* promo = nullptr;
        for (GameObject* r : e->roots())
            if (r->name() == "Promo") promo = r;
        // A missing banner counts as hidden, so this also gives -1 in the other scene. A visible
        // banner with no active promo gives -1 as well.
        if (!promo || !promo->activeSelf()) return -1;
        int which = -1;
        for (int i = 0; i < 3; ++i)
            if (promo->child("P" + std::to_string(i))->activeSelf()) {
                EXPECT_EQ(which, -1) << "one promo at a time";
                which = i;
            }
        return which;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.0 / 60);
    }
    // Adding a half rounds to the nearest frame, so 6 seconds is 360 frames and 1.1 seconds is 66,
    // whatever the floating-point error.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Searched for on each call, because loading the scene again replaces the component.
    Poutac* banner() { return e->findObjectOfType<Poutac>(); }

    pbtest::QuietLog quiet_;
    fs::path dir;
    std::unique_ptr<Engine> e;
    TestDevice* dev = nullptr;
};

TEST_F(PromoTest, FirstRunShowsEachPromoInTurnEverySixSeconds) {
    EXPECT_EQ(visit(), 0);
    EXPECT_EQ(e->prefs().getInt("FirstStart1"), 1);
    EXPECT_EQ(e->prefs().getInt("vypnout2"), 0);
    // A value of 0 alone might not prove that the flag was written, so the key itself is checked.
    EXPECT_TRUE(e->prefs().hasKey("vypnout2"));
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        // visit() has already run one frame, so the first check comes after 361 frames, just past
        // six seconds. Promo 0 has then given way to 1, and the third change wraps round to 0.
        seconds(6);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
}

TEST_F(PromoTest, EveryThirdVisitShowsNothing) {
    std::vector<int> first;
    for (int v = 0; v < 5; ++v) {
        first.push_back(visit());
        seconds(2);  // long enough to mark the rotation as run, short of a change
        leave();
    }
    // The hidden third visit uses up no promo: the second shows 1 and the fourth goes on with 2.
    EXPECT_EQ(first, (std::vector<int>{0, 1, -1, 2, 0}));
}

TEST_F(PromoTest, ATappedPromoOpensItsPageAndNeverReturns) {
    visit();
    // Moves on to promo 1, so that the page and the flag checked below belong to an index other
    // than the starting one.
    seconds(6);
    ASSERT_EQ(shown(), 1);
    banner()->Odkliknuto();
    ASSERT_EQ(dev->links.size(), 1u);
    EXPECT_EQ(dev->links[0], "https://store.example/?id=two");
    EXPECT_EQ(e->prefs().getInt("vypnout1"), 1);
    seconds(1.1);
    EXPECT_EQ(shown(), -1) << "the banner goes a second after the tap";
    leave();

    std::vector<int> seen;
    // Four visits are enough to include some with the banner showing, even though every third is
    // hidden. On those, three waits of six seconds give each of the three promos a chance to
    // appear.
    for (int v = 0; v < 4; ++v) {
        int first = visit();
        if (first >= 0) seen.push_back(first);
        for (int i = 0; i < 3 && first >= 0; ++i) {
            seconds(6);
            seen.push_back(shown());
        }
        leave();
    }
    // Without this, a banner that stayed hidden throughout would pass the loop below with nothing
    // to check.
    EXPECT_FALSE(seen.empty());
    for (int s : seen) EXPECT_NE(s, 1) << "promo 1 was used";
}

TEST_F(PromoTest, AllPromosUsedHidesTheBannerAtOnce) {
    // The first visit writes the flags as 0, so it has to come before they are set to 1 by hand;
    // otherwise it would undo them.
    visit();
    leave();
    for (int i = 0; i < 3; ++i) e->prefs().setInt("vypnout" + std::to_string(i), 1);
    // Clears earlier messages, so the one looked for must come from the next visit.
    Log::instance().clearHistory();
    EXPECT_EQ(visit(), -1);
    EXPECT_TRUE(Log::instance().contains("vypnuto\n"));
}

TEST_F(PromoTest, BackKeyAdvancesAtOnceAndRestartsTheWait) {
    EXPECT_EQ(visit(), 0);
    seconds(4);
    e->module<Input>().key(Key::Escape, true);
    frames(1);
    // Released after a single frame, so the key press cannot carry on into the frames that follow.
    e->module<Input>().key(Key::Escape, false);
    EXPECT_EQ(shown(), 1);
    // Nine seconds have now passed since the visit but five since the key press, so a timer that
    // had not restarted would already show promo 2. The further 1.2 seconds make 6.2 and bring the
    // change.
    seconds(5);
    EXPECT_EQ(shown(), 1) << "the next change waits a full six seconds";
    seconds(1.2);
    EXPECT_EQ(shown(), 2);
}

TEST_F(PromoTest, OnlinePromoTilesShowFetchedPicturesAndOpenFetchedLinks) {
    pbtest::LocalHttpServer server;
    server.route("/a.png", {200, pbtest::solidPng(2, 2, 255), ""});
    // The spaces and newline round the link must be gone by the time it is stored. The paths
    // /gone.txt, /gone.png and /none get no route, so those fetches fail.
    server.route("/a.txt", {200, "  https://store.example/?id=first\n", ""});
    server.route("/status", {200, "2.5", ""});
    // The text is put together in pieces because the server's addresses are known only once it is
    // running.
    const std::string json = R"({"objects": [
        {"name": "Promos", "components": [{"type": "cpManager", "isAdBackendCall": true,
           "AdsStatusLink": ")" +
                             server.url("/status") + R"(", "bannerAdLink": ")" + server.url("/none") + R"(",
           "_links": [{"name": "first", "TextUrl": ")" +
                             server.url("/a.txt") + R"(", "ImageUrl": ")" + server.url("/a.png") + R"("},
                      {"name": "broken", "TextUrl": ")" +
                             server.url("/gone.txt") + R"(", "ImageUrl": ")" + server.url("/gone.png") + R"("}]}]},
        {"name": "Tile0", "components": [{"type": "LoadCp", "CpID": 0, "YourRawImage": "@/Tile0/Image"}],
         "children": [{"name": "Image", "components": [{"type": "UISprite"}, {"type": "UIButton", "interactable": false}],
                       "children": [{"name": "Frame", "active": false}]}]},
        {"name": "Tile1", "components": [{"type": "LoadCp", "CpID": 1, "YourRawImage": "@/Tile1/Image"}],
         "children": [{"name": "Image", "components": [{"type": "UISprite"}, {"type": "UIButton", "interactable": false}],
                       "children": [{"name": "Frame", "active": false}]}]},
        {"name": "Tile9", "components": [{"type": "LoadCp", "CpID": 9}]}]})";
    // Replaces the empty scene from SetUp, which has to happen before that scene is loaded.
    std::ofstream(dir / "scenes/elsewhere.json") << json;
    ASSERT_TRUE(e->scenes().loadSceneNow("elsewhere"));
    cpManager* manager = e->findObjectOfType<cpManager>();
    ASSERT_NE(manager, nullptr);
    // Waits at most 1000 rounds of 5 milliseconds, at least five seconds in all, and stops once
    // the status, picture and link have arrived. Each round runs a frame so that the engine can
    // take in finished fetches.
    for (int i = 0;
         i < 1000 && (manager->getAdsStatus.empty() || !manager->entry(0)->picture || manager->entry(0)->Link.empty());
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        e->frame(1.0 / 60);
    }
    // The loop above does not watch the broken entry. This pause gives its failed fetches time to
    // end, so that finding it unchanged means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Gives the tiles a few frames to pick up what the manager has received.
    frames(3);
    EXPECT_FLOAT_EQ(manager->AdsVersionID, 2.5f);
    EXPECT_EQ(manager->entry(0)->Link, "https://store.example/?id=first");
    ASSERT_TRUE(manager->entry(0)->picture);
    EXPECT_EQ(manager->entry(0)->CpTexture, "cp/0");
    EXPECT_FALSE(manager->entry(1)->picture) << "a failed fetch leaves the entry as it was";
    EXPECT_EQ(manager->entry(1)->Link, "");

    GameObject* image0 = e->findByPath("/Tile0/Image");
    GameObject* image1 = e->findByPath("/Tile1/Image");
    ASSERT_TRUE(image0 && image1);
    EXPECT_TRUE(image0->getComponent<UISprite>()->enabled());
    EXPECT_EQ(image0->getComponent<UISprite>()->sprite, "cp/0");
    EXPECT_TRUE(image0->getComponent<UIButton>()->interactable);
    // Child 0 is the tile's frame, inactive in the scene, so it was switched on once the picture
    // was there.
    EXPECT_TRUE(image0->transform().child(0)->gameObject().activeSelf());
    EXPECT_FALSE(image1->getComponent<UISprite>()->enabled()) << "the tile stays as it was";
    EXPECT_FALSE(image1->transform().child(0)->gameObject().activeSelf());
    // The manager has two entries, 0 and 1, so a tile asking for entry 9 must log this and do no
    // harm to the others.
    EXPECT_TRUE(Log::instance().contains("LoadCp: no promo entry 9"));

    e->findByPath("/Tile0")->getComponent<LoadCp>()->OpenLink();
    EXPECT_TRUE(Log::instance().contains("link is https://store.example/?id=first\n"));
    // Stops the test here if no link was opened, since back() on an empty vector is undefined.
    ASSERT_FALSE(dev->links.empty());
    EXPECT_EQ(dev->links.back(), "https://store.example/?id=first");
}

TEST_F(PromoTest, DecimalsFromFetchedText) {
    const struct {
        // Leading and trailing white space is ignored, and text without a number reads as 0, so a
        // result of 0 does not tell a real zero from a bad reply.
        const char* text;
        float value;
    } cases[] = {{"1.25", 1.25f}, {" 3\n", 3}, {"", 0}, {"abc", 0}, {"-2", -2}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(decimalOf(c.text), c.value) << c.text;
    EXPECT_EQ(trimmedLink("\t https://x.example/a \r\n"), "https://x.example/a");
}

}  // namespace
