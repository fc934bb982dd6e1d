// The runtime core's hot paths: a frame of many behaviours, and timers among many pending.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

using namespace pb;

class BenchSpinner : public Component {
    PB_COMPONENT(BenchSpinner)
public:
    float angle = 0;
    int fired = 0;
    static void reflect(TypeBuilder<BenchSpinner>& t) { t.op("fire", &BenchSpinner::fire); }
    void update() override { angle += 1.0f; }
    void fire() { ++fired; }
};
PB_REGISTER(BenchSpinner);

// One frame with 10,000 behaviours; the figure reported is per behaviour.
static void BM_FramePerBehaviour(benchmark::State& state) {
    Log::instance().setEcho(false);
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    engine.beginBuild();
    for (int i = 0; i < n; ++i) engine.createObject("S")->addComponent<BenchSpinner>();
    engine.finishBuild();
    engine.frame(1.0 / 60);  // starts
    for (auto _ : state) engine.frame(1.0 / 60);
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePerBehaviour)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduling one timer and firing it, with 10,000 others pending further out.
static void BM_TimerScheduleAndFire(benchmark::State& state) {
    Log::instance().setEcho(false);
    Engine engine;
    GameObject* g = engine.createObject("T");
    auto* s = g->addComponent<BenchSpinner>();
    for (int i = 0; i < 10000; ++i) s->invoke("fire", 1e12 + i);  // far beyond any run of this benchmark
    const OpInfo& op = *typeOf<BenchSpinner>().op("fire");
    double now = 0;
    for (auto _ : state) {
        now += 1;
        engine.timers().schedule(*s, op, now, -1);
        engine.timers().fire(now);
    }
    if (engine.timers().pending() != 10000) state.SkipWithError("timers lost");
}
BENCHMARK(BM_TimerScheduleAndFire)->Unit(benchmark::kNanosecond);
