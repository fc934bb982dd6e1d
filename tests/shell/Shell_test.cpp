/*
 * Tests the parts of the game around the levels, from the level and language tables and the
 * start-up chain to music, phone SDK calls and small one-job components. Tests that run components
 * build an Engine, install a fake device or service where one is needed and step frames by hand,
 * then read the result from the component, the fake's recorded calls or the shared log. Those that
 * need scenes, sounds or animators write small JSON files into a temporary folder named after the
 * process and point the engine's dataDir at it.
 */
#include "QuietLog.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "platform/device/Services.h"
#include "platform/device/TestDevice.h"
#include "platform/device/TestServices.h"
#include "shell/ButtonClick.h"
#include "shell/CanvasSliderColors.h"
#include "shell/ConnectivityLogging.h"
#include "shell/GetMemory.h"
#include "shell/Language.h"
#include "shell/LevelCatalogue.h"
#include "shell/LoadWatch.h"
#include "shell/Loading.h"
#include "shell/MobKnowSdk.h"
#include "shell/MusicPlayer.h"
#include "shell/PackageAppInfo.h"
#include "shell/QuitOnEscapeOrBack.h"
#include "shell/SelectDifficulty.h"
#include "shell/screenshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pb;
namespace fs = std::filesystem;

namespace {

// The log is one instance shared by the whole process, so its history is cleared before each test;
// otherwise checks that a line is present or absent could see the output of an earlier test.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { Log::instance().clearHistory(); }
    pbtest::QuietLog quiet_;
};

TEST_F(ShellTest, LevelCatalogueChainsAndRoutes) {
    struct Case {
        const char* scene;
        const char* next;
    } chain[] = {
        {"dum1", "dum1MPZahrada"},
        {"dum4", "kancelare"},
        {"dum7", "market"},
        {"dum1MPZahrada", "dum2"},
        {"market", "dum1"},
        {"kancelare", "dum5"},
        {"_dum9", "Vanoce_level"},
        {"Vanoce_level", "dum1"},
        {"menu", ""},
        {"Dum1", ""},
    };
    // The chain follows play order, not level numbers: the garden, number 8, comes between dum1
    // and dum2, the offices between dum4 and dum5, and the market leads back to dum1. Names are
    // matched by case, so Dum1 has no next scene.
    for (const Case& c : chain) EXPECT_EQ(nextLevelScene(c.scene), c.next) << c.scene;

    std::vector<int> adFirst;
    for (int n = 1; n <= 19; ++n) {
        const LevelEntry* e = levelByNumber(n);
        ASSERT_NE(e, nullptr) << n;
        EXPECT_EQ(e->key, "level" + std::to_string(n));
        EXPECT_EQ(e->button, "a" + std::to_string(n));
        // This compares pointers: looking up by number and by scene must give the same entry of
        // the table, not two equal copies.
        EXPECT_EQ(levelByScene(e->scene), e);
        if (e->interstitialFirst) adFirst.push_back(n);
    }
    EXPECT_EQ(adFirst, (std::vector<int>{1, 8, 9}));
    EXPECT_EQ(levelByNumber(0), nullptr);
    EXPECT_EQ(levelByNumber(20), nullptr);
    EXPECT_EQ(levelByScene("Vanoce_level")->key, "");
}

// The facts level code asks about a scene: its kind, the jump launch, whether its end opens the
// next level with no stars. A scene outside the catalogue is a plain house.
TEST_F(ShellTest, LevelFactsByScene) {
    const struct {
        const char* scene;
        LevelKind kind;
        float launchBase, launchPerCharge;
        bool opensNextAlways;
    } cases[] = {
        {"dum1", LevelKind::House, 2, 5.2f, true},
        {"dum2", LevelKind::House, 2, 5.2f, false},
        {"_dum9", LevelKind::House, 2, 5.2f, false},
        {"dum1MPZahrada", LevelKind::Garden, 2, 5.2f, false},
        {"market", LevelKind::Market, 1, 5, false},
        {"kancelare", LevelKind::Offices, 2, 5.2f, false},
        {"Vanoce_level", LevelKind::Christmas, 2, 5.2f, false},
        {"Market", LevelKind::House, 2, 5.2f, false},
        {"menu", LevelKind::House, 2, 5.2f, false},
        {"sandbox", LevelKind::House, 2, 5.2f, false},
    };
    for (const auto& c : cases) {
        const LevelEntry& l = levelFacts(c.scene);
        EXPECT_EQ(levelKindName(l.kind), std::string(levelKindName(c.kind))) << c.scene;
        EXPECT_EQ(l.launch.base, c.launchBase) << c.scene;
        EXPECT_EQ(l.launch.perCharge, c.launchPerCharge) << c.scene;
        EXPECT_EQ(l.opensNextAlways, c.opensNextAlways) << c.scene;
    }
    // levelFacts returns a reference even for a scene outside the catalogue, so callers have no
    // null to check for; the fallback shows itself by number 0 and an empty next.
    EXPECT_EQ(levelFacts("sandbox").number, 0);
    EXPECT_EQ(levelFacts("sandbox").next, "");
    // Every kind but the house is one level of the catalogue.
    for (LevelKind k : {LevelKind::Garden, LevelKind::Market, LevelKind::Offices, LevelKind::Christmas}) {
        int n = 0;
        for (const LevelEntry& l : levelCatalogue()) n += l.kind == k;
        EXPECT_EQ(n, 1) << levelKindName(k);
    }
}

// splash (index 0) -> loading (index 1) -> "menu", with nothing pressed.
TEST_F(ShellTest, StartUpChainReachesTheMenuByItself) {
    fs::path dir = fs::path(::testing::TempDir()) / ("chain_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["Splash", "Load", "menu"]})";
    std::ofstream(dir / "scenes/Splash.json")
        << R"({"objects": [{"name": "S", "components": [{"type": "SplashLoading"}]}]})";
    // loadingUI refers to the UISprite on the object Bar, so the Loading component can drive the
    // fill that the test samples.
    std::ofstream(dir / "scenes/Load.json")
        << R"({"objects": [{"name": "Bar", "components": [{"type": "UISprite", "fillAmount": 0}]},
                           {"name": "L", "components": [{"type": "Loading", "loadingUI": "@/Bar:UISprite"}]}]})";
    std::ofstream(dir / "scenes/menu.json") << R"({"objects": [{"name": "MenuRoot"}]})";

    EngineConfig config;
    config.dataDir = dir.string();
    // Spreads the background load over four frames, so several fill values can be sampled before
    // the menu replaces the scene.
    config.asyncLoadFrames = 4;
    Engine e(config);
    ASSERT_TRUE(e.scenes().loadCatalogue());
    ASSERT_TRUE(e.scenes().loadSceneNow("0"));
    EXPECT_EQ(e.scenes().activeScene().name, "Splash");
    e.frame(1.0 / 60);
    EXPECT_EQ(e.scenes().activeScene().name, "Load");
    std::vector<float> fills;
    // The limit of ten frames ends the loop if the load never finishes; the check of the active
    // scene then fails instead of the test hanging.
    for (int i = 0; i < 10 && e.scenes().activeScene().name == "Load"; ++i) {
        e.frame(1.0 / 60);
        // The frame may have switched to the menu, which has no Bar, so the lookup can come back
        // null.
        if (GameObject* bar = e.find("Bar")) fills.push_back(bar->getComponent<UISprite>()->fillAmount);
    }
    EXPECT_EQ(e.scenes().activeScene().name, "menu");
    ASSERT_GE(fills.size(), 3u);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end())) << "the sprite fills as the load goes";
    EXPECT_GT(fills.back(), fills.front());
    EXPECT_TRUE(Log::instance().contains("Loading complete\n"));
    fs::remove_all(dir);
}

TEST_F(ShellTest, AutomaticLanguageAndCoinCaptions) {
    const struct {
        const char* system;
        std::optional<int> index;
    } automatic[] = {
        {"French", 9},
        {"German", 7},
        {"Indonesian", 8},
        {"Italian", 6},
        {"Polish", 5},
        {"Portuguese", 2},
        {"Russian", 1},
        {"Spanish", 3},
        {"Turkish", 4},
        {"English", std::nullopt},
        {"Japanese", std::nullopt},
        {"Unknown", std::nullopt},
    };
    // A system language without an automatic choice gives no index at all, rather than 0, the
    // index with the English caption; English itself is such a case.
    for (const auto& c : automatic) EXPECT_EQ(automaticLanguage(c.system), c.index) << c.system;

    EXPECT_EQ(coinCaption(7, 0), "MUNZEN: 0");
    EXPECT_EQ(coinCaption(0, 1500), "COINS: 1500");
    EXPECT_EQ(coinCaption(kRussian, 42), "42");
    EXPECT_EQ(coinCaption(9, -3), "PIECES DE MONNAIE: -3");
    EXPECT_EQ(coinCaption(10, 5), std::nullopt);
    EXPECT_EQ(coinCaption(-1, 5), std::nullopt);
    for (const LanguageEntry& l : languages()) EXPECT_EQ(languageAt(l.index), &l);
}

TEST_F(ShellTest, OneMusicStreamAcrossScenesAndANewTrackAfterEachLoad) {
    fs::path dir = fs::path(::testing::TempDir()) / ("music_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "sounds.json")
        << R"({"clips": {"t0": 100, "t1": 100, "t2": 100, "t3": 100, "t4": 100, "t5": 100, "t6": 1}})";
    std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["a", "b"]})";
    // playOnAwake is off, so a playing source shows that MusicPlayer started it.
    const char* withPlayer = R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "playOnAwake": false, "volume": 0.6},
        {"type": "MusicPlayer", "klipy": ["t0", "t1", "t2", "t3", "t4", "t5", "t6"]}]}]})";
    std::ofstream(dir / "scenes/a.json") << withPlayer;
    std::ofstream(dir / "scenes/b.json") << withPlayer;

    EngineConfig config;
    config.dataDir = dir.string();
    Engine e(config);
    ASSERT_TRUE(e.scenes().loadCatalogue());
    ASSERT_TRUE(e.scenes().loadSceneNow("a"));
    e.frame(1.0 / 60);
    auto players = [&] { return e.findObjectsOfType(typeOf<MusicPlayer>()).size(); };
    ASSERT_EQ(players(), 1u);
    MusicPlayer* kept = MusicPlayer::_instance;
    ASSERT_NE(kept, nullptr);
    // The raw pointer stays usable through the scene loads below only because the first player and
    // its source survive them.
    AudioSource* source = kept->audio.get();
    ASSERT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->ignoreListenerVolume);
    // The listener volume is a static shared by all engines in the process, so it goes back to 1
    // after the check. A source that followed it would report 0.6 * 0 = 0.
    AudioListener::volume = 0;
    EXPECT_FLOAT_EQ(source->effectiveVolume(), 0.6f) << "the sound slider never changes the music";
    AudioListener::volume = 1;

    std::set<std::string> tracks;
    for (int load = 0; load < 30; ++load) {
        ASSERT_TRUE(e.scenes().loadSceneNow(load % 2 ? "a" : "b"));
        // The two frames let the new scene's copy of the player start and remove itself before the
        // players are counted.
        e.frame(1.0 / 60);
        e.frame(1.0 / 60);
        EXPECT_EQ(players(), 1u) << "the copy in the new scene removed itself";
        EXPECT_EQ(MusicPlayer::_instance, kept);
        EXPECT_TRUE(source->isPlaying());
        tracks.insert(source->clip);
    }
    EXPECT_GT(tracks.size(), 2u) << "a random track after each load";
    // A fresh generator with the same seed gives the same next number only if the engine's own has
    // not been drawn from, so MusicPlayer must pick its tracks from another source of randomness.
    EXPECT_EQ(e.random().next(), Random(config.seed).next()) << "the music leaves the game's draws alone";
    EXPECT_EQ(tracks.count("t6"), 0u) << "only tracks 0 to 5 play";

    kept->reklama();
    EXPECT_TRUE(kept->Reklama);
    // After 119 frames of one second the cooldown must still run; the two frames that follow bring
    // the total to 121 s, past its end.
    for (int i = 0; i < 119; ++i) e.frame(1.0);
    EXPECT_TRUE(kept->Reklama);
    e.frame(1.0);
    e.frame(1.0);
    EXPECT_FALSE(kept->Reklama) << "the ad cooldown lasts 120 s";
    fs::remove_all(dir);
}

TEST_F(ShellTest, SliderColoursInterpolateAndClamp) {
    const std::vector<Color> rgb{{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    const struct {
        float t;
        Color expected;
    } cases[] = {
        {-1, {1, 0, 0, 1}},       {0, {1, 0, 0, 1}}, {0.25f, {1, 0.5f, 0, 1}}, {0.5f, {1, 1, 0, 1}},
        {0.75f, {0.5f, 1, 0, 1}}, {1, {0, 1, 0, 1}}, {7, {0, 1, 0, 1}},
    };
    // Three colours make two equal segments. For t = 0.25 the position is 0.25 * 2 = 0.5, halfway
    // from red to yellow, so green is 0.5; for 0.75 it is 1.5, halfway from yellow to green, so
    // red is 0.5. Values below 0 or above 1 take the end colours.
    for (const auto& c : cases) {
        Color got = CanvasSliderColors::colorAt(rgb, c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5) << c.t;
    }
}

TEST_F(ShellTest, ConnectivityLoggingCallsTheSdkInOrderAndReleasesOnError) {
    Engine e;
    e.settings().set("bridge.activity_class", "Act");
    e.settings().set("bridge.connectivity_class", "Net");
    e.settings().set("connectivity.auth_key", "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    // The engine takes ownership of the bridge; the pointer is kept only to steer it and read its
    // recorded calls, and must not outlive e.
    auto* bridge = static_cast<TestPhoneBridge*>(&installService<PhoneBridge>(e, std::make_unique<TestPhoneBridge>()));
    EXPECT_TRUE(setConnectivityLogging(e, true));
    std::vector<std::string> methods;
    for (const auto& c : bridge->full) methods.push_back(c.className + "." + c.method);
    // The order is part of the check: the activity and its context are fetched before getInstance,
    // and the key is set before logging starts, which puts setAuthenticationKey at index 4.
    EXPECT_EQ(methods, (std::vector<std::string>{"Act.currentActivity", "Act.getApplicationContext", "Net.getInstance",
                                                 "Net.isDebugMode", "Net.setAuthenticationKey", "Net.startLogging"}));
    EXPECT_EQ(bridge->full[4].args, std::vector<std::string>{"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"});
    EXPECT_EQ(bridge->released, std::vector<std::string>{"Net"});
    EXPECT_TRUE(Log::instance().contains("Call startLogging\n"));

    // The fake goes on adding to the same lists, so the release in the second, failing run brings
    // the total to two, one for each run.
    bridge->throwOn.insert("isDebugMode");
    EXPECT_FALSE(setConnectivityLogging(e, false));
    EXPECT_EQ(bridge->full.back().method, "isDebugMode") << "the sequence ends at the failing call";
    EXPECT_EQ(bridge->released.size(), 2u) << "the class handle is released anyway";
    EXPECT_FALSE(Log::instance().contains("Call stopLogging"));
    EXPECT_FALSE(Log::instance().contains("aaaaaaaa-bbbb")) << "the key is never logged";
}

TEST_F(ShellTest, MobKnowGetsTheActivityAndTheKeyOnAPhoneOnly) {
    // Both platforms get identical settings otherwise, so device.platform alone decides whether
    // the component calls the SDK.
    for (const char* platform : {"desktop", "android"}) {
        Engine e;
        e.settings().set("device.platform", platform);
        e.settings().set("bridge.activity_class", "Act");
        e.settings().set("bridge.mobknow_class", "Mob");
        e.settings().set("mobknow.key", "secret-key");
        auto* bridge =
            static_cast<TestPhoneBridge*>(&installService<PhoneBridge>(e, std::make_unique<TestPhoneBridge>()));
        e.createObject("Sdk")->addComponent<MobKnowSdk>();
        e.frame(1.0 / 60);
        if (std::string(platform) == "desktop") {
            EXPECT_TRUE(bridge->full.empty());
            continue;
        }
        ASSERT_EQ(bridge->full.size(), 3u);
        EXPECT_EQ(bridge->full[1].className + "." + bridge->full[1].method, "Mob.setApp");
        EXPECT_EQ(bridge->full[1].args, std::vector<std::string>{"handle"}) << "the current activity";
        EXPECT_EQ(bridge->full[2].method, "setKey");
        EXPECT_EQ(bridge->full[2].args, std::vector<std::string>{"secret-key"});
        EXPECT_EQ(bridge->released, std::vector<std::string>{"Mob"});
        EXPECT_FALSE(Log::instance().contains("secret-key"));
    }
}

// One engine on the test device for the components that do one small job each.
class SmallComponentTest : public ShellTest {
protected:
    void SetUp() override {
        // This override replaces the base version, so that one has to be called here or the log
        // history would carry over from earlier tests.
        ShellTest::SetUp();
        dev = static_cast<TestDevice*>(&installDevice(e, std::make_unique<TestDevice>()));
    }
    Engine e;
    TestDevice* dev = nullptr;
};

TEST_F(SmallComponentTest, GetMemoryWritesTheDevicesMemory) {
    // Set before the component exists, so the value is in place whenever it reads the device.
    dev->memoryMbFact = 512;
    e.createObject("Memory")->addComponent<GetMemory>();
    e.frame(1.0 / 60);
    EXPECT_EQ(e.prefs().getInt("ram"), 512);
}

TEST_F(SmallComponentTest, SelectDifficultyTurnsOnOneToggle) {
    SelectDifficulty* difficulty = e.createObject("Difficulty")->addComponent<SelectDifficulty>();
    UIToggle* toggles[3];
    for (int i = 0; i < 3; ++i) toggles[i] = e.createObject("T" + std::to_string(i))->addComponent<UIToggle>();
    difficulty->easy = Ref<UIToggle>(toggles[0]);
    difficulty->med = Ref<UIToggle>(toggles[1]);
    difficulty->hard = Ref<UIToggle>(toggles[2]);
    // Lets the components start with their references already set, before a method is called on
    // them.
    e.frame(1.0 / 60);
    auto shown = [&] { return std::vector<bool>{toggles[0]->value, toggles[1]->value, toggles[2]->value}; };
    difficulty->SelectMed();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    difficulty->SelectHard();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
}

TEST(ShellButtonClick, PlaysItsStateOnEveryLayerOfTheAnimator) {
    pbtest::QuietLog quiet;
    fs::path dir = fs::path(::testing::TempDir()) / ("clicks_" + std::to_string(::getpid()));
    fs::create_directories(dir / "animators");
    std::ofstream(dir / "animators/dog.json") << R"({"layers": [
        {"name": "Base", "default": "Idle", "states": [{"name": "Idle", "loop": true}, {"name": "Run", "loop": true}]},
        {"name": "Face", "default": "Idle", "states": [{"name": "Idle"}, {"name": "Run"}]}]})";
    EngineConfig config;
    config.dataDir = dir.string();
    Engine e(config);
    ButtonClick* clicks = e.createObject("Clicks")->addComponent<ButtonClick>();
    Animator* dog = e.createObject("Dog")->addComponent<Animator>();
    dog->graph = "dog";
    clicks->anim3 = Ref<Animator>(dog);
    e.frame(1.0 / 60);
    ASSERT_TRUE(clicks->call("Run"));
    EXPECT_EQ(dog->currentState(0), "Run");
    EXPECT_EQ(dog->currentState(1), "Run") << "every layer";
    // Normalized time counts whole cycles, so 3.0 is the point after three full passes; Run on the
    // Face layer has no loop flag and must report the same.
    EXPECT_FLOAT_EQ(dog->normalizedTime(0), 3.0f) << "three cycles in";
    EXPECT_FLOAT_EQ(dog->normalizedTime(1), 3.0f);
    ASSERT_TRUE(clicks->call("Idle"));
    EXPECT_EQ(dog->currentState(1), "Idle");
    EXPECT_FLOAT_EQ(dog->normalizedTime(0), 0.0f) << "Idle from its start";
    EXPECT_FLOAT_EQ(dog->normalizedTime(1), 0.0f);
    fs::remove_all(dir);
}

TEST_F(SmallComponentTest, QuitOnEscapeOrBackQuitsOnEscape) {
    e.createObject("Quit")->addComponent<QuitOnEscapeOrBack>();
    // A frame without a key press must not quit, which makes the later count of 1 the work of
    // Escape.
    e.frame(1.0 / 60);
    EXPECT_EQ(dev->quitCalls, 0);
    e.module<Input>().key(Key::Escape, true);
    e.frame(1.0 / 60);
    EXPECT_EQ(dev->quitCalls, 1);
}

// The package record's update time is a millisecond clock: it passes 32 bits, and goes through
// scene data as decimal text without losing a digit.
TEST_F(ShellTest, PackageUpdateTimeKeepsAllItsDigits) {
    Engine e;
    PackageAppInfo* info = e.createObject("Package")->addComponent<PackageAppInfo>();
    const FieldInfo* f = typeOf<PackageAppInfo>().field("lastUpdateTime");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->set(*info, Value(std::string("1735123456789"))));
    EXPECT_EQ(info->lastUpdateTime, 1735123456789);
    EXPECT_EQ(f->get(*info).toString(), "1735123456789");
    // A plain 32-bit integer is accepted too and widened. The 42 is then the value that each
    // failed set below must leave in place.
    EXPECT_TRUE(f->set(*info, Value(int32_t{42})));
    EXPECT_EQ(info->lastUpdateTime, 42);
    // Empty text, digits followed by letters and a number beyond the signed 64-bit limit of about
    // 9.2 * 10^18 are refused as a whole: set returns false and the field keeps its old value.
    for (const char* bad : {"", "12ab", "99999999999999999999"}) {
        EXPECT_FALSE(f->set(*info, Value(std::string(bad)))) << bad;
        EXPECT_EQ(info->lastUpdateTime, 42) << bad;
    }
}

TEST_F(ShellTest, LoadLineOnlyForALoadThatSucceeded) {
    Engine e;
    auto good = std::make_shared<AsyncOperation>();
    auto bad = std::make_shared<AsyncOperation>();
    logWhenDone(e, good, "good done");
    logWhenDone(e, bad, "bad done");
    e.frame(1.0 / 60);
    EXPECT_FALSE(Log::instance().contains("done"));
    good->isDone = true;
    // A failed load is also marked as done, so logWhenDone has to look at failed as well before it
    // writes its line.
    bad->isDone = bad->failed = true;
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    // Comparing the whole history proves three things at once: the good line is there, the second
    // frame did not repeat it, and the failed load wrote nothing.
    EXPECT_EQ(Log::instance().history(), "good done\n");
}

TEST_F(ShellTest, ScreenshotsGoToTheUsersDataFolder) {
    fs::path p = screenshots::pathFor(3);
    EXPECT_EQ(p.filename(), "screen3.png");
    // Two steps up from the picture is the folder of the preference file, so the screenshots lie
    // in a subfolder beside that file.
    EXPECT_EQ(p.parent_path().parent_path(), fs::path(PrefStore::defaultPath()).parent_path());
    EXPECT_TRUE(p.is_absolute());
}

}  // namespace
