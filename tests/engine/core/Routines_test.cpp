/*
 * Drives coroutine routines one frame at a time and checks when each kind of wait resumes. The
 * host's routines append steps tagged with the engine's frame count, and the fixture runs frames
 * of 0.1 s, so an expected step such as after@6 fixes both the order and the exact frame. A
 * routine runs to its first wait inside startRoutine; everything after that needs engine frames.
 * The routines of one host share its list of steps, so a test that starts several also sees their
 * order within a frame.
 */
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
    // The frame count is read at the call: a step marked before any frame has run ends in @0, one
    // marked during the first frame in @1.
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
        // A named local lives in the coroutine frame for the whole wait, and capturing this lets
        // it see a change of flag made between frames.
        auto flagged = [this] { return flag; };
        co_await waitUntil(flagged);
        mark("flag");
    }
    Routine unscaled(double s) {
        co_await waitSecondsUnscaled(s);
        mark("unscaled");
    }
    Routine whileNotFlagged() {
        auto unflagged = [this] { return !flag; };
        co_await waitWhile(unflagged);
        mark("while");
    }
    Routine after(RoutineHandle other) {
        co_await other;
        mark("after other");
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
        // Suspends first, so that the exception comes while a frame resumes the routine and not
        // inside startRoutine.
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
    // The wait counts from the start at t = 0.1, so it is due at 0.6: frame 5 at 0.5 is too early,
    // frame 6 resumes it.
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
    // The steps interleave because waiting routines resume in the order they were started:
    // frames() comes before seconds(0) in frame 1 too.
    EXPECT_EQ(host->steps, (std::vector<std::string>{"f0@0", "begin@0", "f1@1", "after@1", "f2@2"}));
}

TEST_F(RoutinesTest, TimeScaleZeroFreezesTimedWaitsButNotFrames) {
    host->startRoutine(host->seconds(0.2));
    host->startRoutine(host->frames());
    // Ten frames now pass without game time moving, so the frame waits finish and the 0.2 s wait
    // stands still. Back at scale 1 it needs two frames of 0.1 s and ends in frame 10 + 2 = 12.
    engine.setTimeScale(0);
    frames(10);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0", "f0@0", "f1@1", "f2@2"}));
    engine.setTimeScale(1);
    frames(2);
    EXPECT_EQ(host->steps.back(), "after@12");
}

TEST_F(RoutinesTest, ConditionsAndOperations) {
    // No load stands behind this operation; the test completes it by hand through isDone.
    auto op = std::make_shared<AsyncOperation>();
    host->startRoutine(host->until());
    host->startRoutine(host->operation(op));
    frames(3);
    EXPECT_TRUE(host->steps.empty());
    // Both changes fall between frames 3 and 4, so both waits end in frame 4, in starting order.
    host->flag = true;
    op->isDone = true;
    frames(1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"flag@4", "done@4"}));
}

TEST_F(RoutinesTest, UnscaledSecondsPassWhileTheTimeScaleIsZero) {
    engine.setTimeScale(0);
    host->startRoutine(host->unscaled(0.25));
    host->startRoutine(host->seconds(0.25));
    frames(2);  // 0.2 s of frame time
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0"}));
    // The third frame brings the unscaled time to 0.3, past 0.25, while the wait on game time is
    // still at zero.
    frames(1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0", "unscaled@3"}));
}

TEST_F(RoutinesTest, WaitWhileResumesOnceTheConditionFails) {
    host->startRoutine(host->whileNotFlagged());
    frames(2);
    EXPECT_TRUE(host->steps.empty());
    host->flag = true;
    frames(1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"while@3"}));
}

TEST_F(RoutinesTest, AwaitingARoutineResumesWhenItEndsOrIsStopped) {
    RoutineHandle finishing = host->startRoutine(host->seconds(0.15));
    RoutineHandle stopped = host->startRoutine(host->seconds(10));
    host->startRoutine(host->after(finishing));
    frames(2);  // t = 0.2: the first one ends in frame 2, and its waiter, later in line, resumes
    EXPECT_FALSE(engine.routineRunning(finishing));
    EXPECT_TRUE(engine.routineRunning(stopped));
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0", "begin@0", "after@2", "after other@2"}));

    // The awaited routine still has most of its 10 s to go, so frames 3 to 5 add no step. Stopping
    // it after frame 5 releases the waiter in frame 6, just as a normal end would.
    host->startRoutine(host->after(stopped));
    frames(3);
    EXPECT_EQ(host->steps.size(), 4u);
    host->stopRoutine(stopped);
    frames(1);
    EXPECT_EQ(host->steps.back(), "after other@6");
}

TEST_F(RoutinesTest, DeactivationAndDestructionEndRoutines) {
    host->startRoutine(host->seconds(0.3));
    // Off and on again with no frame between is enough to end the routine: reactivating does not
    // bring it back, and five frames, well past 0.3 s, add no step.
    obj->setActive(false);
    obj->setActive(true);
    frames(5);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0"}));

    host->startRoutine(host->frames());
    engine.destroy(obj);
    frames(3);
    // Asks the engine and not the host, which goes away with its object.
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
    // The start has already marked begin, so that step stays. The stop prevents only what follows
    // the wait and leaves the host's other routine running.
    host->stopRoutine(a);
    frames(3);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin@0", "f0@0", "f1@1", "f2@2"}));
}

TEST_F(RoutinesTest, AnExceptionEndsTheRoutineWithALogLine) {
    host->startRoutine(host->throws());
    // The exception must not escape from frame(): it becomes a log line with the object's path and
    // the text of what(), and the routine is dropped.
    frames(2);
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_TRUE(Log::instance().contains("routine on /R failed: bad step"));
}

}  // namespace
