#include "TestComponents.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <thread>

using namespace pb;
using namespace pbtest;

class PhaseRecorder : public Component {
    PB_COMPONENT(PhaseRecorder)
public:
    static void reflect(TypeBuilder<PhaseRecorder>& t) { t.op("timer", &PhaseRecorder::timer); }
    void start() override {
        events().push_back("start");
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
    Log::instance().setEcho(false);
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
    EXPECT_EQ(events(), (std::vector<std::string>{"input", "network", "update", "routine", "lateUpdate", "guiBegin",
                                                  "onGUI", "guiEnd", "draw", "onDestroy", "endOfFrame"}));
    Log::instance().setEcho(true);
}

TEST(FrameOrder, FixedStepsFollowAccumulatedGameTime) {
    Log::instance().setEcho(false);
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
    EXPECT_NEAR(engine.time().fixedTime, 0.18, 1e-9);
    Log::instance().setEcho(true);
}

}  // namespace

namespace {

struct CountingModule : EngineModule {
    explicit CountingModule(Engine& e) { e.hooks().endOfFrame.push_back([this] { ++frames; }); }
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
        EXPECT_EQ(engine.findModule<CountingModule>(), nullptr);
        CountingModule& m = engine.module<CountingModule>();
        EXPECT_EQ(&engine.module<CountingModule>(), &m);
        engine.createObject("U")->addComponent<ModuleUser>();
        engine.frame(0.1);
        engine.frame(0.1);
    }
    EXPECT_EQ(events(), (std::vector<std::string>{"frames seen 2", "module gone"}));
}

}  // namespace
