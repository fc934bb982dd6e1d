// Routines that are suspended in each kind of wait when their object goes away: destroyed on its
// own, unloaded with its scene, or torn down with the engine. Each routine holds a shared witness
// (as a parameter and, for the condition, in the lambda it waits on); the witness must be released
// exactly once and the routine must never run on.
#include "QuietLog.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace pbtest {

struct Witness {
    static inline int made = 0;
    static inline int released = 0;
    bool go = false;
    Witness() { ++made; }
    Witness(const Witness&) = delete;
    ~Witness() { ++released; }
};

enum class WaitKind { Frames, Seconds, UnscaledSeconds, Condition, OtherRoutine, Load };
enum class Ending { ObjectDestroyed, SceneUnloaded, EngineShutdown };

}  // namespace pbtest

using namespace pb;
using namespace pbtest;

class ParkedRoutineHost : public Component {
    PB_COMPONENT(ParkedRoutineHost)
public:
    int* resumed = nullptr;  // owned by the test, which outlives the host

    Routine frames(std::shared_ptr<Witness> w) {
        for (;;) {
            co_await nextFrame();
            if (w->go) break;
        }
        ++*resumed;
    }
    Routine seconds([[maybe_unused]] std::shared_ptr<Witness> w) {
        co_await waitSeconds(100);
        ++*resumed;
    }
    Routine unscaledSeconds([[maybe_unused]] std::shared_ptr<Witness> w) {
        co_await waitSecondsUnscaled(100);
        ++*resumed;
    }
    Routine condition(std::shared_ptr<Witness> w) {
        auto ready = [w] { return w->go; };
        co_await waitUntil(ready);
        ++*resumed;
    }
    Routine otherRoutine([[maybe_unused]] std::shared_ptr<Witness> w, RoutineHandle other) {
        co_await other;
        ++*resumed;
    }
    Routine load([[maybe_unused]] std::shared_ptr<Witness> w, AsyncOperationPtr op) {
        co_await op;
        ++*resumed;
    }
    Routine forever() {
        for (;;) co_await nextFrame();
    }
};
PB_REGISTER(ParkedRoutineHost);

namespace pbtest {

struct EndingCase {
    WaitKind kind;
    Ending ending;
};

const char* nameOf(WaitKind k) {
    switch (k) {
        case WaitKind::Frames: return "Frames";
        case WaitKind::Seconds: return "Seconds";
        case WaitKind::UnscaledSeconds: return "UnscaledSeconds";
        case WaitKind::Condition: return "Condition";
        case WaitKind::OtherRoutine: return "OtherRoutine";
        case WaitKind::Load: return "Load";
    }
    return "?";
}

const char* nameOf(Ending e) {
    switch (e) {
        case Ending::ObjectDestroyed: return "ObjectDestroyed";
        case Ending::SceneUnloaded: return "SceneUnloaded";
        case Ending::EngineShutdown: return "EngineShutdown";
    }
    return "?";
}

void PrintTo(const EndingCase& c, std::ostream* os) { *os << nameOf(c.kind) << " wait, " << nameOf(c.ending); }

namespace {

class RoutineEndings : public ::testing::TestWithParam<EndingCase> {
protected:
    void SetUp() override {
        Log::instance().clearHistory();
        Witness::made = Witness::released = 0;
        EngineConfig c;
        c.dataDir = PAWBROOK_DATA;
        c.headless = true;
        c.asyncLoadFrames = 3;  // a load outlasts the frames before each ending
        engine = std::make_unique<Engine>(c);
        ASSERT_TRUE(engine->scenes().loadCatalogue());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
    }
    QuietLog quiet_;
    std::unique_ptr<Engine> engine;
    int resumed = 0;
};

TEST_P(RoutineEndings, TheRoutineEndsAndReleasesWhatItHoldsOnce) {
    const EndingCase c = GetParam();
    GameObject* obj = engine->createObject("Parked");
    auto* host = obj->addComponent<ParkedRoutineHost>();
    host->resumed = &resumed;
    // The routine awaited by OtherRoutine lives on an object of its own, so that destroying the
    // waiter alone leaves it running.
    GameObject* otherObj = engine->createObject("Other");
    auto* other = otherObj->addComponent<ParkedRoutineHost>();
    AsyncOperationPtr op;

    auto witness = std::make_shared<Witness>();
    switch (c.kind) {
        case WaitKind::Frames: host->startRoutine(host->frames(witness)); break;
        case WaitKind::Seconds: host->startRoutine(host->seconds(witness)); break;
        case WaitKind::UnscaledSeconds: host->startRoutine(host->unscaledSeconds(witness)); break;
        case WaitKind::Condition: host->startRoutine(host->condition(witness)); break;
        case WaitKind::OtherRoutine:
            host->startRoutine(host->otherRoutine(witness, other->startRoutine(other->forever())));
            break;
        case WaitKind::Load:
            op = engine->scenes().loadSceneAsync("yard");
            host->startRoutine(host->load(witness, op));
            break;
    }
    witness.reset();
    frames(1);
    ASSERT_EQ(resumed, 0) << "the routine is suspended";
    ASSERT_EQ(Witness::released, 0) << "the suspended routine holds the witness";

    switch (c.ending) {
        case Ending::ObjectDestroyed:
            engine->destroy(obj);
            frames(1);
            EXPECT_EQ(engine->find("Other"), otherObj) << "the other object stays";
            EXPECT_EQ(engine->routineCount(), c.kind == WaitKind::OtherRoutine ? 1u : 0u)
                << "the routine waited on runs on";
            break;
        case Ending::SceneUnloaded:
            // The awaited load is itself the switch that unloads the waiter, as in a level's own
            // loading routine; the other waits end with a plain switch at the end of the frame.
            if (c.kind != WaitKind::Load) {
                ASSERT_TRUE(engine->scenes().loadScene("yard"));
            }
            for (int i = 0; i < 10 && engine->scenes().activeScene().name != "yard"; ++i) frames(1);
            EXPECT_EQ(engine->scenes().activeScene().name, "yard");
            EXPECT_EQ(engine->find("Parked"), nullptr);
            break;
        case Ending::EngineShutdown: engine.reset(); break;
    }
    EXPECT_EQ(Witness::made, 1);
    EXPECT_EQ(Witness::released, 1) << "released exactly once";
    if (engine) {
        frames(5);  // a finished load or anything else the routine waited on resumes nothing
        EXPECT_EQ(engine->find("Parked"), nullptr);
    }
    EXPECT_EQ(resumed, 0);
}

std::vector<EndingCase> allCases() {
    std::vector<EndingCase> out;
    for (WaitKind k : {WaitKind::Frames, WaitKind::Seconds, WaitKind::UnscaledSeconds, WaitKind::Condition,
                       WaitKind::OtherRoutine, WaitKind::Load})
        for (Ending e : {Ending::ObjectDestroyed, Ending::SceneUnloaded, Ending::EngineShutdown}) out.push_back({k, e});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EachWait, RoutineEndings, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<EndingCase>& info) {
                             return std::string(nameOf(info.param.kind)) + "_" + nameOf(info.param.ending);
                         });

}  // namespace
}  // namespace pbtest
