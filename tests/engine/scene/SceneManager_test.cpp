/*
 * Drives scene switching through a real Engine: each test loads a catalogue, and most then make
 * one scene current with loadSceneNow and ask for another at once, at the end of the frame, or
 * over several frames. Results are read back from the active scene, from the objects the engine
 * can still find, and from the log history. Because the log is shared by the whole process, the
 * history has to be cleared before a check that depends on fresh lines. BadSceneTest swaps the
 * shipped data for a temporary directory of faulty files, to show that a refused load leaves the
 * running scene as it was.
 */
#include "engine/scene/SceneManager.h"
#include "QuietLog.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "samples/Persistent.h"
#include "samples/Probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace pb;
namespace fs = std::filesystem;

// Accepts its default limit of 1 and refuses 0 or less. An empty string from validateLoaded means
// valid; other text is the reason for refusal. A limit of 0 is still a proper int, so it passes
// the type check and fails only here.
class SmTestChecked : public Component {
    PB_COMPONENT(SmTestChecked)
public:
    int limit = 1;
    static void reflect(TypeBuilder<SmTestChecked>& t) { t.field("limit", &SmTestChecked::limit); }
    std::string validateLoaded() const override { return limit > 0 ? "" : "limit must be positive"; }
};
PB_REGISTER(SmTestChecked);

namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    // The history outlives a single test, so without this a contains() check could match lines
    // left by an earlier one.
    void SetUp() override { Log::instance().clearHistory(); }
    pbtest::QuietLog quiet_;

    // Uses EXPECT because the ASSERT macros need a void function. A catalogue that fails to load
    // is therefore recorded, and the engine is still returned.
    std::unique_ptr<Engine> makeEngine(const std::string& dataDir, bool headless = true) {
        EngineConfig c;
        c.dataDir = dataDir;
        c.headless = headless;
        auto e = std::make_unique<Engine>(c);
        EXPECT_TRUE(e->scenes().loadCatalogue());
        return e;
    }
    static void frames(Engine& e, int n) {
        for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
    }
};

TEST_F(SceneManagerTest, LaunchLoadsBuildIndexZeroWhichLoadsTheHallAsynchronously) {
    auto e = makeEngine(PAWBROOK_DATA);
    ASSERT_TRUE(e->scenes().loadSceneNow("start"));
    EXPECT_EQ(e->scenes().activeScene().name, "start");
    EXPECT_EQ(e->scenes().activeScene().buildIndex, e->scenes().buildIndexOf("start"));
    Ref<GameObject> keeper(e->find("Keeper"));
    ASSERT_TRUE(keeper);
    // The limit of ten frames turns a load that never finishes into a failed check instead of a
    // hang.
    for (int i = 0; i < 10 && e->scenes().activeScene().name != "hall"; ++i) frames(*e, 1);
    EXPECT_EQ(e->scenes().activeScene().name, "hall");
    EXPECT_EQ(e->find("Boot"), nullptr) << "the start scene's objects are gone";
    ASSERT_TRUE(keeper) << "the persistent object survives the switch";
    EXPECT_EQ(keeper->getComponent<Persistent>()->loads, 2);
    // The newline in the pattern pins the end of the name, so a longer name starting with "start"
    // would not match.
    EXPECT_TRUE(Log::instance().contains("scene loaded start\n"));
    EXPECT_TRUE(Log::instance().contains("scene loaded hall\n"));
    // The loader saw progress climb while the start scene kept running.
    EXPECT_TRUE(
        Log::instance().contains("load progress 0.00\nload progress 0.30\nload progress 0.60\nload progress 0.90\n"));
    EXPECT_NE(e->findByPath("/UI Root/Board/Q1"), nullptr);
}

TEST_F(SceneManagerTest, AsynchronousProgressThenTheSwitch) {
    auto e = makeEngine(PAWBROOK_DATA);
    ASSERT_TRUE(e->scenes().loadSceneNow("yard"));
    AsyncOperationPtr op = e->scenes().loadSceneAsync("hall");
    std::vector<float> seen;
    while (!op->isDone && seen.size() < 20) {
        // Checked before each frame, so the yard must still be current when the third and last
        // frame begins.
        EXPECT_EQ(e->scenes().activeScene().name, "yard");
        frames(*e, 1);
        seen.push_back(op->progress);
    }
    // A headless load takes three frames. The third also completes the switch, so the reading
    // after it is 1.0, not 0.9. ASSERT stops the test here because the lines below index three
    // elements.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.3f, 1e-6);
    EXPECT_NEAR(seen[1], 0.6f, 1e-6);
    EXPECT_EQ(seen[2], 1.0f);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(e->scenes().activeScene().name, "hall");
    EXPECT_EQ(e->find("Gate"), nullptr);
}

TEST_F(SceneManagerTest, WindowModeLoadsOnAWorkerThreadAndSwitchesWhenParsed) {
    auto e = makeEngine(PAWBROOK_DATA, /*headless=*/false);
    ASSERT_TRUE(e->scenes().loadSceneNow("yard"));
    AsyncOperationPtr op = e->scenes().loadSceneAsync("hall");
    float last = 0;
    // Worker timing varies, so the frame count is only capped, and the checks ask just that
    // progress never falls and ends at 1.0. The yield gives the worker a chance to run.
    for (int i = 0; i < 100000 && !op->isDone; ++i) {
        frames(*e, 1);
        EXPECT_GE(op->progress, last);
        last = op->progress;
        std::this_thread::yield();
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(e->scenes().activeScene().name, "hall");
}

TEST_F(SceneManagerTest, ALaterSwitchSupersedesALoadStillInFlight) {
    auto e = makeEngine(PAWBROOK_DATA);
    ASSERT_TRUE(e->scenes().loadSceneNow("yard"));
    AsyncOperationPtr op = e->scenes().loadSceneAsync("hall");
    frames(*e, 1);
    ASSERT_TRUE(e->scenes().loadSceneNow("start"));
    // An overtaken operation still ends, as done and failed, so code waiting on isDone does not
    // wait forever.
    EXPECT_TRUE(op->isDone && op->failed);
    EXPECT_EQ(op->error, "superseded by the load of \"start\"");
    frames(*e, 1);  // the start scene's loader asks for the hall again, which is allowed
    EXPECT_EQ(e->scenes().activeScene().name, "start");
}

TEST_F(SceneManagerTest, SynchronousLoadSwitchesAtTheEndOfTheFrame) {
    auto e = makeEngine(PAWBROOK_DATA);
    ASSERT_TRUE(e->scenes().loadSceneNow("yard"));
    Ref<GameObject> gate(e->find("Gate"));
    ASSERT_TRUE(e->scenes().loadScene(e->scenes().buildIndexOf("hall")));
    // loadScene returning true means only that the switch is accepted. The yard and its gate live
    // until the frame runs, after which the Ref tests false.
    EXPECT_EQ(e->scenes().activeScene().name, "yard");
    EXPECT_TRUE(gate);
    frames(*e, 1);
    EXPECT_EQ(e->scenes().activeScene().name, "hall");
    EXPECT_FALSE(gate);
}

TEST_F(SceneManagerTest, UnknownScenesLeaveTheCurrentSceneRunning) {
    auto e = makeEngine(PAWBROOK_DATA);
    ASSERT_TRUE(e->scenes().loadSceneNow("yard"));
    for (std::string bad : {"nowhere", "99", "../yard"}) {
        Log::instance().clearHistory();
        EXPECT_FALSE(e->scenes().loadScene(bad));
        EXPECT_TRUE(Log::instance().contains("unknown scene \"" + bad + "\"")) << bad;
        AsyncOperationPtr op = e->scenes().loadSceneAsync(bad);
        // A refused asynchronous load still returns an operation, already done and failed before a
        // frame has run.
        EXPECT_TRUE(op->isDone && op->failed);
    }
    // Three frames are enough for a headless load to finish, so a switch started by mistake would
    // show up here.
    frames(*e, 3);
    EXPECT_EQ(e->scenes().activeScene().name, "yard");
    EXPECT_NE(e->find("Gate"), nullptr);
}

class BadSceneTest : public SceneManagerTest {
protected:
    void SetUp() override {
        SceneManagerTest::SetUp();
        // The process id keeps test processes running side by side out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("pb_scene_" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        // The faulty scenes must be listed too, or they would be refused as unknown before their
        // files were read.
        write("scenes/catalogue.json", R"({"scenes": ["good", "broken", "dangling", "invalid"]})");
        write(
            "scenes/invalid.json",
            R"({"objects": [{"name": "Z", "children": [{"name": "Inner", "components": [{"type": "SmTestChecked", "limit": 0}]}]}]})");
        write("scenes/good.json", R"({"objects": [{"name": "Alive", "components": [{"type": "Probe"}]}]})");
        write("scenes/broken.json",
              R"({"objects": [{"name": "X", "components": [{"type": "Probe", "count": "many"}]}]})");
        write("scenes/dangling.json",
              R"({"objects": [{"name": "Y", "components": [{"type": "Probe", "target": "@/Nobody"}]}]})");
    }
    void TearDown() override {
        fs::remove_all(dir);
        SceneManagerTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before an
    // engine reads it. Opening also truncates, which lets a test replace the catalogue.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    fs::path dir;
};

TEST_F(BadSceneTest, ABadFileFailsWithOneErrorAndTheSceneRunsOn) {
    auto e = makeEngine(dir.string());
    ASSERT_TRUE(e->scenes().loadSceneNow("good"));
    Ref<GameObject> alive(e->find("Alive"));
    struct Case {
        const char* scene;
        const char* error;
    } cases[] = {
        {"broken", "broken.json: /X: Probe.count: expected an int"},
        {"dangling", "dangling.json: /Y: Probe.target: reference \"@/Nobody\" resolves to nothing"},
        {"invalid", "invalid.json: /Z/Inner: SmTestChecked: limit must be positive"},
    };
    for (auto& c : cases) {
        Log::instance().clearHistory();
        EXPECT_FALSE(e->scenes().loadSceneNow(c.scene));
        EXPECT_TRUE(Log::instance().contains(c.error)) << Log::instance().history();
        // Cleared again so that the asynchronous load has to log the error itself, not pass on the
        // line from the synchronous one.
        Log::instance().clearHistory();
        AsyncOperationPtr op = e->scenes().loadSceneAsync(c.scene);
        frames(*e, 5);
        EXPECT_TRUE(op->isDone);
        EXPECT_TRUE(op->failed) << c.scene;
        EXPECT_TRUE(Log::instance().contains(c.error)) << Log::instance().history();
        EXPECT_EQ(e->scenes().activeScene().name, "good");
        EXPECT_TRUE(alive);
        EXPECT_EQ(e->objectCount(), 1u) << "nothing of the bad scene is left behind";
    }
}

TEST_F(SceneManagerTest, PrefabsInstantiateIntoTheCurrentSceneAndWakeAtOnce) {
    auto e = makeEngine(PAWBROOK_DATA);
    ASSERT_TRUE(e->scenes().loadSceneNow("yard"));
    // The counter is static and may not start at zero, so the test compares the difference.
    int before = Probe::instances;
    GameObject* crate = e->scenes().instantiate("crate", nullptr, Vec3(0, 2, 0));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(Probe::instances, before + 2) << "the crate and its lid are awake";
    EXPECT_EQ(crate->getComponent<Probe>()->count, 5);
    EXPECT_EQ(crate->child("Lid")->getComponent<Probe>()->text, "lid");
    // The crate is placed at y = 2 and the lid comes out 0.5 higher, so the placement carries
    // through to the child.
    EXPECT_FLOAT_EQ(crate->child("Lid")->transform().position().y, 2.5f);
    EXPECT_EQ(e->scenes().instantiate("no_such_prefab"), nullptr);
    EXPECT_TRUE(Log::instance().contains("no_such_prefab"));
    ASSERT_TRUE(e->scenes().loadSceneNow("hall"));
    EXPECT_EQ(e->find("Crate"), nullptr) << "it belonged to the yard";
}

TEST_F(SceneManagerTest, SwitchCommitsSavedStateFirst) {
    auto e = makeEngine(PAWBROOK_DATA);
    fs::path file = fs::temp_directory_path() / ("pb_switch_prefs_" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(file);
    ASSERT_TRUE(e->prefs().open(file.string()));
    ASSERT_TRUE(e->scenes().loadSceneNow("yard"));
    e->prefs().setInt("single", 1);
    ASSERT_TRUE(e->prefs().dirty());
    ASSERT_TRUE(e->scenes().loadSceneNow("hall"));
    EXPECT_FALSE(e->prefs().dirty());
    // A second store reads the file while the engine's own is still open, so the value must have
    // reached the disk and not just memory.
    PrefStore reader;
    ASSERT_TRUE(reader.open(file.string()));
    EXPECT_EQ(reader.getInt("single"), 1);
    e.reset();
    // SQLite may keep -wal and -shm files beside the database. Removing a file that does not exist
    // is not an error.
    for (auto suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
}

}  // namespace

namespace {

TEST_F(BadSceneTest, ABadCatalogueIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"scenes": ["good", "../outside"]})", "scenes[1]: expected a scene name"},
        {R"({"scenes": ["good", "good"]})", "scene \"good\" is listed twice"},
        {R"({"scenes": "good"})", "expected an object with an array \"scenes\""},
        {R"({"scenes": [)", "not valid JSON"},
        {R"({"scenes": ["good"], "start": "good"})", "unknown key \"start\" (expected \"scenes\")"},
        {R"({"scenes": ["good", "0"]})", "scenes[1]: scene \"0\" is all digits"},
        {R"({"scenes": ["good"], "scenes": ["broken"]})", "duplicate key \"scenes\""},
    };
    for (auto& c : cases) {
        write("scenes/catalogue.json", c.text);
        Log::instance().clearHistory();
        // Built by hand because makeEngine expects the catalogue to load. A new engine for each
        // case keeps one refusal from affecting the next.
        EngineConfig config;
        config.dataDir = dir.string();
        Engine e(config);
        EXPECT_FALSE(e.scenes().loadCatalogue()) << c.text;
        EXPECT_TRUE(Log::instance().contains(c.error)) << Log::instance().history();
        // Refusal is all or nothing: "good" comes first in several of these lists, yet it is not
        // kept.
        EXPECT_TRUE(e.scenes().catalogue().empty());
    }
}

}  // namespace
