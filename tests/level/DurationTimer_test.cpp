#include "level/DurationTimer.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

// A timer with no run in progress has nothing left to wait for: it counts as done.
TEST(DurationTimer, ANewTimerIsIdleAndDone) {
    Time clock;
    clock.time = 5;
    DurationTimer t(&clock);
    EXPECT_EQ(t.doneAt, -1);
    EXPECT_TRUE(t.Done());
    EXPECT_FALSE(t.Running());
    EXPECT_FALSE(t.InProgress());
    EXPECT_EQ(t.GetProgress(), 0);
}

// One run of 0.2 s from t = 1, read at several times.
TEST(DurationTimer, ARunIsInProgressThenDone) {
    struct Case {
        double now;
        bool done, inProgress;
        float progress;
    } cases[] = {
        {1.0, false, true, 0.0f},
        {1.1, false, true, 0.5f},
        {1.2, true, false, 1.0f},  // done exactly at its end; the end itself reads as progress 1
        {3.0, true, false, 1.0f},
    };
    Time clock;
    clock.time = 1;
    DurationTimer t(&clock);
    t.Run(0.2f);
    EXPECT_FLOAT_EQ(t.startedAt, 1);
    EXPECT_FLOAT_EQ(t.doneAt, 1.2f);
    EXPECT_FLOAT_EQ(t.duration, 0.2f);
    for (const Case& c : cases) {
        clock.time = c.now;
        EXPECT_EQ(t.Done(), c.done) << c.now;
        EXPECT_EQ(t.InProgress(), c.inProgress) << c.now;
        EXPECT_TRUE(t.Running()) << c.now;
        EXPECT_NEAR(t.GetProgress(), c.progress, 1e-5) << c.now;
    }
    t.Stop();
    EXPECT_TRUE(t.Done());
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(t.GetProgress(), 0);
}

TEST(DurationTimer, FakeDoneEndsARunOfTheGivenLengthNow) {
    Time clock;
    clock.time = 4;
    DurationTimer t(&clock);
    t.FakeDone(1.5f);
    EXPECT_TRUE(t.Done());
    EXPECT_FALSE(t.InProgress());
    EXPECT_FLOAT_EQ(t.startedAt, 2.5f);
    EXPECT_FLOAT_EQ(t.duration, 1.5f);
    EXPECT_FLOAT_EQ(t.GetProgress(), 1);
}

TEST(DurationTimer, ReadsTheClockItWasMadeFor) {
    Time clock;
    clock.time = 10;
    clock.fixedTime = 2;
    DurationTimer frame(&clock, false), fixed(&clock, true);
    frame.Run(1);
    fixed.Run(1);
    EXPECT_FLOAT_EQ(frame.doneAt, 11);
    EXPECT_FLOAT_EQ(fixed.doneAt, 3);
    clock.fixedTime = 3;  // the fixed clock reached its end, the frame clock did not move
    EXPECT_TRUE(fixed.Done());
    EXPECT_FALSE(frame.Done());
}

TEST(DurationTimer, AZeroLengthRunIsCompleteAtOnce) {
    Time clock;
    clock.time = 3;
    DurationTimer t(&clock);
    t.Run(0);
    EXPECT_TRUE(t.Done());
    EXPECT_EQ(t.GetProgress(), 1);
}

}  // namespace
