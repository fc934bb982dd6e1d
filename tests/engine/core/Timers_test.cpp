/*
 * Checks named invokes on components against game time, in frames of 0.1 s: delay, repetition,
 * order and cancelling. Each test starts with an object T whose recorder counts its pings and
 * writes to the shared event list, which SetUp clears because it outlives a test. A timer finds
 * its operation by name, so the components register theirs through reflect.
 */
#include "TestComponents.h"

#include "QuietLog.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace pb;
using namespace pbtest;

class SelfInvoker : public Component {
    PB_COMPONENT(SelfInvoker)
public:
    int runs = 0;
    static void reflect(TypeBuilder<SelfInvoker>& t) { t.op("again", &SelfInvoker::again); }
    // Schedules itself again from inside its own timer with no delay; if new timers could run in
    // the same frame, that frame would never end.
    void again() {
        ++runs;
        invoke("again", 0);
    }
};
PB_REGISTER(SelfInvoker);

namespace {

class TimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        events().clear();
        Log::instance().clearHistory();
        obj = addRecorder(engine, "T");
        rec = obj->getComponent<CoreRecorder>();
    }
    pbtest::QuietLog quiet_;
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.1);
    }
    Engine engine;
    GameObject* obj = nullptr;
    CoreRecorder* rec = nullptr;
};

TEST_F(TimersTest, InvokeFiresOnceAfterItsDelayInGameTime) {
    // 0.45 lies between frames 4 and 5, so the rounding error of adding up 0.1 cannot shift the
    // result.
    rec->invoke("ping", 0.45);
    EXPECT_TRUE(rec->isInvoking("ping"));
    frames(4);  // t = 0.4
    EXPECT_EQ(rec->fired, 0);
    frames(1);  // t = 0.5
    EXPECT_EQ(rec->fired, 1);
    EXPECT_FALSE(rec->isInvoking("ping"));
    frames(10);
    EXPECT_EQ(rec->fired, 1);
}

TEST_F(TimersTest, TimeScaleZeroFreezesTimers) {
    rec->invokeRepeating("ping", 0.2, 0.2);
    frames(2);  // t = 0.2
    EXPECT_EQ(rec->fired, 1);
    engine.setTimeScale(0);
    // 50 frames add 5 s to the unscaled 0.2 and nothing to the game time.
    frames(50);
    EXPECT_EQ(rec->fired, 1);
    EXPECT_DOUBLE_EQ(engine.time().time, 0.2);
    EXPECT_NEAR(engine.time().unscaledTime, 5.2, 1e-9);
    engine.setTimeScale(1);
    // The repeats go on from where they stood: the ones due at 0.4 and 0.6 bring the count from 1
    // to 3.
    frames(4);  // t = 0.6
    EXPECT_EQ(rec->fired, 3);
}

TEST_F(TimersTest, RepeatingCatchesUpWhenTheRateIsShorterThanAFrame) {
    // The rate fits four times into one frame, and the repeat due at 0 makes five; all are made up
    // at once.
    rec->invokeRepeating("ping", 0, 0.025);
    frames(1);  // due at 0, 0.025, 0.05, 0.075, 0.1
    EXPECT_EQ(rec->fired, 5);
}

TEST_F(TimersTest, TimersRunOnWhileDisabledOrInactiveAndEndWithTheComponent) {
    rec->invokeRepeating("ping", 0.1, 0.1);
    // Unlike routines, which end when their object is deactivated, timers keep firing once a frame
    // here, through the disabling and the deactivation.
    rec->setEnabled(false);
    frames(2);
    EXPECT_EQ(rec->fired, 2);
    obj->setActive(false);
    frames(2);
    EXPECT_EQ(rec->fired, 4);
    engine.destroy(obj);
    frames(1);  // the timer due this frame still runs; the destruction follows at the end
    EXPECT_EQ(engine.timers().pending(), 0u);
}

TEST_F(TimersTest, SameFrameTimersRunInDueOrderThenSchedulingOrder) {
    GameObject* other = addRecorder(engine, "U");
    auto* rec2 = other->getComponent<CoreRecorder>();
    // Scheduled out of order on purpose. Sorted by due time they are 0.03, 0.05, 0.05 and 0.07,
    // and of the two at 0.05 T's was scheduled first.
    rec->invoke("ping", 0.07);
    rec2->invoke("ping", 0.03);
    rec->invoke("pong", 0.05);
    rec2->invoke("pong", 0.05);
    frames(1);
    std::vector<std::string> fired;
    // The list also holds awake, enable and start of both recorders; only ping and pong contain
    // ".p".
    for (auto& e : events())
        if (e.find(".p") != std::string::npos) fired.push_back(e);
    EXPECT_EQ(fired, (std::vector<std::string>{"U.ping", "T.pong", "U.pong", "T.ping"}));
}

TEST_F(TimersTest, CancelByNameAndAll) {
    rec->invoke("ping", 0.1);
    rec->invokeRepeating("pong", 0.1, 0.1);
    rec->cancelInvoke("ping");
    EXPECT_FALSE(rec->isInvoking("ping"));
    EXPECT_TRUE(rec->isInvoking("pong"));
    frames(1);
    EXPECT_EQ(eventsMatching(".ping").size(), 0u);
    EXPECT_EQ(eventsMatching(".pong").size(), 1u);
    // Without a name it cancels whatever the component still has pending, here the repeating pong,
    // which has fired once.
    rec->cancelInvoke();
    EXPECT_FALSE(rec->isInvoking());
    frames(3);
    EXPECT_EQ(eventsMatching(".pong").size(), 1u);
}

TEST_F(TimersTest, UnknownOrArgumentTakingOperationsAreRefusedWithALogLine) {
    rec->invoke("nope", 0.1);
    // The operation exists but takes a float, which a timer has no way to give. It is refused at
    // the call, so nothing is left pending.
    rec->invoke("addAmount", 0.1);
    EXPECT_FALSE(rec->isInvoking());
    EXPECT_TRUE(Log::instance().contains("invoke nope on /T: CoreRecorder has no such operation"));
    EXPECT_TRUE(Log::instance().contains("CoreRecorder.addAmount takes an argument"));
}

TEST_F(TimersTest, ATimerScheduledByATimerWaitsForTheNextFrame) {
    auto* again = obj->addComponent<SelfInvoker>();
    again->invoke("again", 0);
    frames(3);
    EXPECT_EQ(again->runs, 3) << "a zero-delay invoke from a timer runs once a frame, never in a loop";
}

}  // namespace
