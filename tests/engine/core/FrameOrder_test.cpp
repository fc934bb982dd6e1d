/*
 * Checks the order of work inside Engine::frame and how time passes through it. Hooks and test
 * components append a word to the shared events() list as they are called, and a test compares or
 * counts the list after one or more frames; since the list outlives a test, the tests that read it
 * clear it first. Other tests follow fixed steps, timers, saved state and the cap on a long frame.
 * Destroying an object is a request: it really goes during the next frame, or with the engine.
 */
#include "TestComponents.h"

#include "QuietLog.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>

using namespace pb;
using namespace pbtest;

class PhaseRecorder : public Component {
    PB_COMPONENT(PhaseRecorder)
public:
    static void reflect(TypeBuilder<PhaseRecorder>& t) { t.op("timer", &PhaseRecorder::timer); }
    void start() override {
        events().push_back("start");
        // A zero delay asked for in start is still due in the same frame, after update. The
        // routine started below records its word a frame later.
        invoke("timer", 0);
        startRoutine(resumeNextFrame());
    }
    void fixedUpdate() override { events().push_back("fixedUpdate"); }
    void update() override { events().push_back("update"); }
    void lateUpdate() override { events().push_back("lateUpdate"); }
    void onGUI() override { events().push_back("onGUI"); }
    void onDestroy() override { events().push_back("onDestroy"); }
    void timer() { events().push_back("timer"); }
    Routine resumeNextFrame() {
        co_await nextFrame();
        events().push_back("routine");
    }
};
PB_REGISTER(PhaseRecorder);

namespace {

TEST(FrameOrder, TheTenStepsOfAFrame) {
    pbtest::QuietLog quiet;
    events().clear();
    Engine engine;
    auto& h = engine.hooks();
    h.input.push_back([] { events().push_back("input"); });
    h.network.push_back([] { events().push_back("network"); });
    h.physicsStep.push_back([] { events().push_back("physics"); });
    h.contacts.push_back([] { events().push_back("contacts"); });
    h.guiBegin.push_back([] { events().push_back("guiBegin"); });
    h.guiEnd.push_back([] { events().push_back("guiEnd"); });
    h.draw.push_back([] { events().push_back("draw"); });
    h.endOfFrame.push_back([] { events().push_back("endOfFrame"); });

    GameObject* g = engine.createObject("P");
    g->addComponent<PhaseRecorder>();
    // A service thread posts; the action runs on the main thread during the next frame.
    std::thread([&] { engine.executor().post([] { events().push_back("posted"); }); }).join();

    engine.frame(0.02);  // one fixed step; the zero-delay timer is due in this frame
    EXPECT_EQ(events(), (std::vector<std::string>{"input", "posted", "network", "start", "fixedUpdate", "physics",
                                                  "contacts", "update", "timer", "lateUpdate", "guiBegin", "onGUI",
                                                  "guiEnd", "draw", "endOfFrame"}));
    events().clear();
    engine.destroy(g);
    engine.frame(0.01);  // no fixed step yet: 0.01 accumulated
    // The destroyed component still gets its whole last frame: update, its routine, lateUpdate and
    // onGUI. onDestroy comes after draw and before the endOfFrame hook.
    EXPECT_EQ(events(), (std::vector<std::string>{"input", "network", "update", "routine", "lateUpdate", "guiBegin",
                                                  "onGUI", "guiEnd", "draw", "onDestroy", "endOfFrame"}));
}

TEST(FrameOrder, FixedStepsFollowAccumulatedGameTime) {
    pbtest::QuietLog quiet;
    events().clear();
    Engine engine;
    engine.createObject("P")->addComponent<PhaseRecorder>();
    auto fixedCount = [] { return std::count(events().begin(), events().end(), "fixedUpdate"); };
    engine.frame(0.05);
    EXPECT_EQ(fixedCount(), 2);  // 0.04 of 0.05; 0.01 carried
    engine.frame(0.03);
    EXPECT_EQ(fixedCount(), 4);  // 0.04 accumulated
    engine.setTimeScale(0);
    engine.frame(1.0);
    EXPECT_EQ(fixedCount(), 4);
    engine.setTimeScale(2);
    engine.frame(0.05);  // 0.1 of game time
    EXPECT_EQ(fixedCount(), 9);
    // Nine steps of 0.02 have run: 2, 2, 0 and 5.
    EXPECT_NEAR(engine.time().fixedTime, 0.18, 1e-9);
}

// A timer and a timed wait due in the same frame: the timer runs first.
class DueTogether : public Component {
    PB_COMPONENT(DueTogether)
public:
    static void reflect(TypeBuilder<DueTogether>& t) { t.op("timer", &DueTogether::timer); }
    void start() override {
        invoke("timer", 0.1);
        startRoutine(waitThenNote());
    }
    void timer() { events().push_back("timer"); }
    Routine waitThenNote() {
        co_await waitSeconds(0.1);
        events().push_back("routine");
    }
};
PB_REGISTER(DueTogether);

TEST(FrameOrder, DueTimersRunBeforeRoutinesThatCanResume) {
    events().clear();
    Engine engine;
    engine.createObject("D")->addComponent<DueTogether>();
    engine.frame(0.05);
    engine.frame(0.05);
    // The delays count from start, which runs inside the first frame, so after two frames of 0.05
    // less than 0.1 has passed for them.
    EXPECT_TRUE(events().empty());
    engine.frame(0.05);  // both are due at 0.1
    EXPECT_EQ(events(), (std::vector<std::string>{"timer", "routine"}));
}

// Writes saved state every update and as it is destroyed.
class SavingComponent : public Component {
    PB_COMPONENT(SavingComponent)
public:
    void update() override { engine().prefs().setInt("frames", ++frames); }
    void onDestroy() override { engine().prefs().setString("farewell", "bye"); }
    int frames = 0;
};
PB_REGISTER(SavingComponent);

TEST(FrameOrder, SavedStateWrittenInAFrameIsCommittedAtItsEnd) {
    pbtest::QuietLog quiet;
    const std::string path =
        (std::filesystem::path(::testing::TempDir()) / ("frame_commit_" + std::to_string(::getpid()) + ".sqlite"))
            .string();
    std::filesystem::remove(path);
    // Opens a second store on the same file while the engine keeps its own open, so it reads what
    // was committed and not what the engine merely holds. read decides the result type, int or
    // string.
    auto onDisk = [&](auto read) {
        PrefStore disk;
        EXPECT_TRUE(disk.open(path));
        return read(disk);
    };
    {
        Engine engine;
        ASSERT_TRUE(engine.prefs().open(path));
        GameObject* g = engine.createObject("S");
        g->addComponent<SavingComponent>();
        engine.frame(0.02);
        EXPECT_FALSE(engine.prefs().dirty());
        EXPECT_EQ(onDisk([](PrefStore& s) { return s.getInt("frames"); }), 1);
        // A write made while the frame's destructions run belongs to that frame's commit.
        engine.destroy(g);
        engine.frame(0.02);
        EXPECT_FALSE(engine.prefs().dirty());
        // The object updates once more in the frame that destroys it, so the count goes from 1 to
        // 2 before onDestroy writes farewell.
        EXPECT_EQ(onDisk([](PrefStore& s) { return s.getInt("frames"); }), 2);
        EXPECT_EQ(onDisk([](PrefStore& s) { return s.getString("farewell"); }), "bye");
    }
    // The engine is gone by now. SQLite may leave the -wal and -shm files beside the database;
    // remove just returns false for one that is not there.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// However long a frame, or however fast the clock, it covers at most Time::maximumDeltaTime, so
// the fixed steps always end; what is cut is logged once, not every frame.
TEST(FrameOrder, AFrameCoversAtMostTheMaximumStep) {
    pbtest::QuietLog quiet;
    Log::instance().clearHistory();
    events().clear();
    Engine engine;
    engine.createObject("P")->addComponent<PhaseRecorder>();
    auto fixedCount = [] { return std::count(events().begin(), events().end(), "fixedUpdate"); };
    const double most = engine.time().maximumDeltaTime;
    // Rounded, as dividing two doubles can give a hair under the whole number and a plain cast
    // would then drop a step.
    const int stepsAtMost = static_cast<int>(std::lround(most / engine.time().fixedDeltaTime));
    // Rows run in order on one engine, and the row with a NaN scale depends on the one before: the
    // refused value leaves the 0 that -3 was raised to. In the row with scale 2, a delta of 0.25
    // gives 0.5 of game time and is not cut.
    const struct {
        double scale;   // asked for
        double used;    // what the engine takes
        double delta;   // one frame's real step
        double gained;  // game time the frame adds
    } cases[] = {
        {1, 1, 1e300, most},
        {1, 1, std::numeric_limits<double>::infinity(), most},
        {1e300, kMaxTimeScale, 1.0 / 60, most},
        {-3, 0, 1.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 1.0, 0},  // refused: the scale stays 0
        {2, 2, 0.25, 0.5},
        {1, 1, std::numeric_limits<double>::quiet_NaN(), 0},
        {1, 1, -1, 0},
    };
    for (const auto& c : cases) {
        engine.setTimeScale(c.scale);
        EXPECT_EQ(engine.time().timeScale, c.used) << c.scale;
        const double before = engine.time().time;
        const auto fixedBefore = fixedCount();
        engine.frame(c.delta);
        EXPECT_NEAR(engine.time().time - before, c.gained, 1e-9) << c.scale << " x " << c.delta;
        // One step more than the maximum is allowed, because time left over from an earlier frame
        // can complete it.
        EXPECT_LE(fixedCount() - fixedBefore, stepsAtMost + 1) << c.scale << " x " << c.delta;
        EXPECT_TRUE(std::isfinite(engine.time().unscaledTime));
    }
    EXPECT_NE(Log::instance().history().find("time scale 1e+300 out of range"), std::string::npos)
        << Log::instance().history();
    EXPECT_NE(Log::instance().history().find("time scale NaN refused"), std::string::npos);

    // A run of cut frames says so once.
    Log::instance().clearHistory();
    // At the largest scale even 1/60 of a second exceeds the maximum step, so all five frames are
    // cut.
    engine.setTimeScale(kMaxTimeScale);
    for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60);
    const std::string log = Log::instance().history();
    size_t said = 0;
    for (size_t at = log.find(" cut to "); at != std::string::npos; at = log.find(" cut to ", at + 1)) ++said;
    EXPECT_EQ(said, 1u) << log;
}

}  // namespace

namespace {

struct CountingModule : EngineModule {
    explicit CountingModule(Engine& e) {
        // The hook keeps a pointer to the module, so the module must live as long as frames can
        // still run.
        e.hooks().endOfFrame.push_back([this] { ++frames; });
    }
    ~CountingModule() override { events().push_back("module gone"); }
    int frames = 0;
};

class ModuleUser : public Component {
    PB_COMPONENT(ModuleUser)
public:
    void onDestroy() override {
        // Modules outlive every object, so a component may still reach one as it goes.
        events().push_back("frames seen " + std::to_string(engine().module<CountingModule>().frames));
    }
};
PB_REGISTER(ModuleUser);

TEST(EngineModules, OneInstancePerEngineMadeOnFirstUseAndDestroyedAfterObjects) {
    events().clear();
    {
        Engine engine;
        // findModule just looks and makes nothing; the module() call after it creates the instance
        // and later calls return that same one.
        EXPECT_EQ(engine.findModule<CountingModule>(), nullptr);
        CountingModule& m = engine.module<CountingModule>();
        EXPECT_EQ(&engine.module<CountingModule>(), &m);
        engine.createObject("U")->addComponent<ModuleUser>();
        engine.frame(0.1);
        engine.frame(0.1);
    }
    // Both events come from the engine's destructor at the end of the block: it destroys U first,
    // whose onDestroy still reads the module's count of 2 frames, and the module after it.
    EXPECT_EQ(events(), (std::vector<std::string>{"frames seen 2", "module gone"}));
}

}  // namespace
