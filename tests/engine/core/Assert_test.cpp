// Each engine precondition that PB_ASSERT guards ends the process with its message when broken.
#include "engine/core/Assert.h"
#include "QuietLog.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

using namespace pb;

// Reflects a field twice; never registered, so only a death test's child builds its type.
class TwiceDeclared : public Component {
    PB_COMPONENT(TwiceDeclared)
public:
    int speed = 0;
    static void reflect(TypeBuilder<TwiceDeclared>& t) {
        t.field("speed", &TwiceDeclared::speed);
        t.field("speed", &TwiceDeclared::speed);
    }
};

// Puts itself to work while it is being destroyed.
class BusyOnDestroy : public Component {
    PB_COMPONENT(BusyOnDestroy)
public:
    // Picks one of the two calls below rather than adding to it: true starts a routine, false
    // invokes the tick op.
    bool startRoutineToo = false;
    void tick() {}
    static void reflect(TypeBuilder<BusyOnDestroy>& t) { t.op("tick", &BusyOnDestroy::tick); }
    void onDestroy() override {
        if (startRoutineToo) startRoutine(idle());
        else invoke("tick", 1);
    }
    Routine idle() { co_await nextFrame(); }
};
PB_REGISTER(BusyOnDestroy);

class Idler : public Component {
    PB_COMPONENT(Idler)
public:
    Routine idle() {
        for (;;) co_await nextFrame();
    }
};
PB_REGISTER(Idler);

namespace pbtest {
namespace {

struct Broken {
    const char* name;
    std::function<void()> breakIt;
    const char* message;
};
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

void destroyWhileBusy(bool routine) {
    Engine e;
    GameObject* g = e.createObject("Busy");
    g->addComponent<BusyOnDestroy>()->startRoutineToo = routine;
    // destroy() alone does not run onDestroy; the frame after it does, so that call is what
    // reaches the broken precondition.
    e.destroy(g);
    e.frame(0.1);
}

const Broken kBroken[] = {
    {"FinishBuildAtDepthZero", [] { Engine().finishBuild(); }, "finishBuild without a beginBuild"},
    {"FieldDeclaredTwice", [] { (void)typeOf<TwiceDeclared>(); }, "a component type declares a field name twice"},
    {"InvokeOnADestroyedComponent", [] { destroyWhileBusy(false); }, "invoke on a destroyed component"},
    {"RoutineOnADestroyedComponent", [] { destroyWhileBusy(true); }, "a routine started on a destroyed component"},
    {"RoutineResumedOffTheMainThread",
     [] {
         Engine e;
         Idler* idler = e.createObject("Idle")->addComponent<Idler>();
         idler->startRoutine(idler->idle());
         // The engine and its routine were made on the thread running this lambda, so a frame on a
         // second thread resumes the routine off it. join() keeps e alive until that frame is
         // over.
         std::thread([&] { e.frame(0.1); }).join();
     },
     "a routine resumed off the engine's main thread"},
};

class BrokenPrecondition : public ::testing::TestWithParam<Broken> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the body is not run: with the checks off nothing would
        // end the process.
        if (!kAssertsChecked) GTEST_SKIP() << "PB_ASSERT is off in this build";
        // The threadsafe style runs the test binary again for the child, so whatever precedes
        // EXPECT_DEATH happens there as well.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    QuietLog quiet_;
};

TEST_P(BrokenPrecondition, EndsTheProcessWithItsMessage) {
    const Broken& b = GetParam();
    // The second argument is a regular expression searched for in the child's stderr, so a new
    // message holding characters such as ( or . needs escaping.
    EXPECT_DEATH(b.breakIt(), std::string("assertion failed: ") + b.message);
}

INSTANTIATE_TEST_SUITE_P(EachPrecondition, BrokenPrecondition, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

TEST(Assertion, HoldsSilentlyAndEvaluatesItsConditionOnce) {
    int evaluated = 0;
    PB_ASSERT(++evaluated == 1, "never fails");
    // With checks off the condition is not run at all and the count stays 0, so a PB_ASSERT
    // condition must not do work the program needs.
    EXPECT_EQ(evaluated, kAssertsChecked ? 1 : 0);
}

}  // namespace
}  // namespace pbtest
