// Whole frames of every level described in data/levels/, as shipped: the pet walks the level's
// benchmark loop (its description's [bench] loop, round the ground floor through the doorways),
// steered towards each waypoint with the stick held forward, while the level's props rest or ten
// of them tumble.
#include "SceneBench.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/JoystickKit.h"
#include "level/props/Destructible.h"
#include "level/props/Spadnutinazem.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace pb;
using namespace pb::bench;

namespace {

namespace fs = std::filesystem;

struct Level {
    std::string scene;
    std::vector<Vec2> loop;  // (x, z)
};

std::vector<Level> levels() {
    std::vector<Level> out;
    for (const auto& entry : fs::directory_iterator(fs::path(PB_DATA_DIR) / "levels")) {
        if (entry.path().extension() != ".toml") continue;
        toml::table t = toml::parse_file(entry.path().string());
        Level level{entry.path().stem().string(), {}};
        if (const toml::array* loop = t["bench"]["loop"].as_array())
            for (const toml::node& p : *loop)
                if (const toml::array* xz = p.as_array(); xz && xz->size() >= 2)
                    level.loop.emplace_back(xz->get(0)->value_or(0.0), xz->get(1)->value_or(0.0));
        if (!level.loop.empty()) out.push_back(level);
    }
    std::sort(out.begin(), out.end(), [](const Level& a, const Level& b) { return a.scene < b.scene; });
    return out;
}

struct House : SceneBench {
    std::vector<Vec2> loop;
    GameObject* carrier = nullptr;     // the pet's carrier, which holds its character controller
    std::vector<Rigidbody*> tumblers;  // ten props that survive a fall: no breakables
    size_t next = 0;
    int reached = 0;  // waypoints reached so far

    explicit House(const Level& level) : SceneBench(PB_DATA_DIR, level.scene), loop(level.loop) {
        if (!loaded) return;
        if (auto* cc = engine.findObjectOfType<CharacterController>()) carrier = cc->gameObject();
        for (const Ref<Rigidbody>& ref : props) {
            Rigidbody* rb = ref.get();
            GameObject* g = rb->gameObject();
            if (!g->getComponent<Destructible>() && !g->getComponent<Spadnutinazem>() && tumblers.size() < 10)
                tumblers.push_back(rb);
        }
        engine.module<JoystickKit>().setHeldAxis(JoystickAxis::Vertical, 1);
        // Ten seconds of walking for the props to settle and the timers to spread out.
        for (int i = 0; i < 600; ++i) step();
    }

    // Turns the pet towards the next waypoint (the stick's sideways job), then runs a frame.
    void step() {
        if (carrier) {
            const Vec3 at = carrier->transform().position();
            Vec2 to = loop[next] - Vec2(at.x, at.z);
            if (glm::length(to) < 0.3f) {
                next = (next + 1) % loop.size();
                ++reached;
                to = loop[next] - Vec2(at.x, at.z);
            }
            carrier->transform().setEulerAngles(Vec3(0, glm::degrees(std::atan2(to.x, to.y)), 0));
        }
        engine.frame(kFrame);
    }
};

// With `tumbling`, ten props are knocked tumbling again each second.
void levelFrame(benchmark::State& state, const Level& level, bool tumbling) {
    House house(level);
    if (!house.carrier || house.tumblers.size() != 10) {
        state.SkipWithError((level.scene + " did not load with a pet and ten props that survive a fall").c_str());
        return;
    }
    const int before = house.reached;
    int frame = 0, samples = 0;
    double awakeSum = 0;
    for (auto _ : state) {
        if (tumbling && frame % 60 == 0) SceneBench::knock(house.tumblers, frame / 60, 2.5f);
        house.step();
        if (++frame % 16 == 0) {
            awakeSum += house.awake();
            ++samples;
        }
    }
    report(state, house, awakeSum, samples);
    state.counters["waypoints"] = house.reached - before;  // the pet really walks the loop
}

const bool registered = [] {
    for (const Level& level : levels())
        for (bool tumbling : {false, true})
            benchmark::RegisterBenchmark(
                ("BM_LevelFrame/" + level.scene + (tumbling ? "/tumbling" : "/atRest")).c_str(),
                [level, tumbling](benchmark::State& s) { levelFrame(s, level, tumbling); })
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
