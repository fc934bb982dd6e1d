#include "TestComponents.h"

#include "QuietLog.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pb;
using namespace pbtest;

class RoutineHost : public Component {
    PB_COMPONENT(RoutineHost)
public:
    std::vector<std::string> steps;
    bool flag = false;
    void mark(const std::string& s) { steps.push_back(s + "@" + std::to_string(engine().time().frameCount)); }

    Routine seconds(double s) {
        mark("begin");
        co_await waitSeconds(s);
        mark("after");
    }
    Routine frames() {
        mark("f0");
        co_await nextFrame();
        mark("f1");
        co_await nextFrame();
        mark("f2");
    }
    Routine until() {
        co_await waitUntil([this] { return flag; });
        mark("flag");
    }
    Routine operation(AsyncOperationPtr op) {
        co_await op;
        mark("done");
    }
    Routine deactivateSelf() {
        mark("a");
        gameObject()->setActive(false);
        mark("b");  // runs on to the next suspension, then ends
        co_await nextFrame();
        mark("never");
    }
    Routine throws() {
        co_await nextFrame();
        throw std::runtime_error("bad step");
    }
};
PB_REGISTER(RoutineHost);

namespace {

class RoutinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::instance().clearHistory();
        obj = engine.createObject("R");
        host = obj->addComponent<RoutineHost>();
    }
    pbtest::QuietLog quiet_;
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.1);
    }
    Engine engine;
    GameObject* obj = nullptr;
    RoutineHost* host = nullptr;
};

TEST_F(RoutinesTest, RunsToItsFirstWaitAtOnceAndWaitsGameSeconds) {
    frames(1);  // t = 0.1
    host->startRoutine(host->seconds(0.5));
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@1"}));
    frames(4);  // t = 0.5
    EXPECT_EQ(host->steps.size(), 1u);
    frames(1);  // t = 0.6
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@1", "after@6"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutinesTest, ZeroSecondsAndNextFrameResumeInTheFollowingFrame) {
    host->startRoutine(host->frames());
    host->startRoutine(host->seconds(0));
    frames(3);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"f0@0", "begin@0", "f1@1", "after@1", "f2@2"}));
}

TEST_F(RoutinesTest, TimeScaleZeroFreezesTimedWaitsButNotFrames) {
    host->startRoutine(host->seconds(0.2));
    host->startRoutine(host->frames());
    engine.setTimeScale(0);
    frames(10);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0", "f0@0", "f1@1", "f2@2"}));
    engine.setTimeScale(1);
    frames(2);
    EXPECT_EQ(host->steps.back(), "after@12");
}

TEST_F(RoutinesTest, ConditionsAndOperations) {
    auto op = std::make_shared<AsyncOperation>();
    host->startRoutine(host->until());
    host->startRoutine(host->operation(op));
    frames(3);
    EXPECT_TRUE(host->steps.empty());
    host->flag = true;
    op->isDone = true;
    frames(1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"flag@4", "done@4"}));
}

TEST_F(RoutinesTest, DeactivationAndDestructionEndRoutines) {
    host->startRoutine(host->seconds(0.3));
    obj->setActive(false);
    obj->setActive(true);
    frames(5);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0"}));

    host->startRoutine(host->frames());
    engine.destroy(obj);
    frames(3);
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutinesTest, ARoutineThatDeactivatesItsOwnObjectEndsCleanly) {
    host->startRoutine(host->deactivateSelf());
    frames(2);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"a@0", "b@0"}));
    EXPECT_EQ(engine.routineCount(), 0u);
    // An inactive object starts none.
    EXPECT_FALSE(host->startRoutine(host->frames()));
}

TEST_F(RoutinesTest, StopOneByHandle) {
    RoutineHandle a = host->startRoutine(host->seconds(0.1));
    host->startRoutine(host->frames());
    host->stopRoutine(a);
    frames(3);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0", "f0@0", "f1@1", "f2@2"}));
}

TEST_F(RoutinesTest, AnExceptionEndsTheRoutineWithALogLine) {
    host->startRoutine(host->throws());
    frames(2);
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_TRUE(Log::instance().contains("routine on /R failed: bad step"));
}

}  // namespace
