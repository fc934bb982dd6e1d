#pragma once
// The harness of the whole-frame benchmarks: a scene loaded from a data folder, its dynamic props,
// a push that sends some of them tumbling, and the counters every frame benchmark reports
// ("realtime" is game seconds run per second of wall time, "awake" the props awake on average).
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace pb::bench {

inline constexpr double kFrame = 1.0 / 60;

struct SceneBench {
    Engine engine;
    // Every dynamic body of the scene, in creation order; a prop that breaks on the walk is gone.
    std::vector<Ref<Rigidbody>> props;
    bool loaded = false;

    static EngineConfig config(const std::string& dataDir) {
        EngineConfig c;
        c.dataDir = dataDir;
        return c;
    }

    SceneBench(const std::string& dataDir, const std::string& scene) : engine(config(dataDir)) {
        Log::instance().setEcho(false);
        engine.prefs().setInt("single", 1);  // the levels as the menu starts them for single play
        if (!engine.scenes().loadCatalogue() || !engine.scenes().loadSceneNow(scene)) return;
        for (Component* c : engine.findObjectsOfType(typeOf<Rigidbody>())) {
            auto* rb = static_cast<Rigidbody*>(c);
            if (!rb->isKinematic) props.push_back(rb);
        }
        loaded = true;
    }

    void settle(int frames) {
        for (int i = 0; i < frames; ++i) engine.frame(kFrame);
    }

    int awake() const {
        int n = 0;
        for (const Ref<Rigidbody>& rb : props) n += rb && !rb->isSleeping() ? 1 : 0;
        return n;
    }

    // Throws the given props up and sideways with a spin.
    static void knock(const std::vector<Rigidbody*>& which, int round, float up = 3.5f) {
        for (size_t i = 0; i < which.size(); ++i) {
            const float a = static_cast<float>(i * 8 + round) * 1.7f;
            which[i]->addForce(Vec3(std::cos(a) * 1.5f, up, std::sin(a) * 1.5f), ForceMode::VelocityChange);
            which[i]->addTorque(Vec3(4, 0, 3), ForceMode::VelocityChange);
        }
    }
};

inline void report(benchmark::State& state, const SceneBench& scene, double awakeSum, int samples) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["realtime"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
    state.counters["awake"] = samples > 0 ? awakeSum / samples : scene.awake();
}

}  // namespace pb::bench
