// Whole frames of the first house, "dum1", as shipped in data/: the pet walks a fixed loop through
// the hall, the living room, the kitchen, the kids' room and the bathroom, steered towards each
// waypoint with the stick held forward, while the level's props rest or ten of them tumble.
#include "SceneBench.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/JoystickKit.h"
#include "level/props/Destructible.h"
#include "level/props/Spadnutinazem.h"

#include <array>
#include <cmath>

using namespace pb;
using namespace pb::bench;

namespace {

// Room centres and the doorways between them, on the level's main paths (x, z).
constexpr std::array<Vec2, 14> kLoop{Vec2(7.5f, 2.5f),  Vec2(5.0f, 2.5f),  Vec2(2.5f, 2.5f),  Vec2(5.0f, 2.5f),
                                     Vec2(10.0f, 2.5f), Vec2(12.5f, 2.5f), Vec2(12.5f, 5.0f), Vec2(12.5f, 7.0f),
                                     Vec2(12.5f, 5.0f), Vec2(12.5f, 2.5f), Vec2(7.5f, 2.5f),  Vec2(7.5f, 5.0f),
                                     Vec2(7.5f, 7.0f),  Vec2(7.5f, 5.0f)};

struct House : SceneBench {
    GameObject* carrier = nullptr;     // the pet's carrier, which holds its character controller
    std::vector<Rigidbody*> tumblers;  // ten props that survive a fall: no breakables
    size_t next = 0;
    int reached = 0;  // waypoints reached so far

    House() : SceneBench(PB_DATA_DIR, "dum1") {
        if (!loaded) return;
        if (auto* cc = engine.findObjectOfType<CharacterController>()) carrier = cc->gameObject();
        for (Rigidbody* rb : props) {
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
            Vec2 to = kLoop[next] - Vec2(at.x, at.z);
            if (glm::length(to) < 0.3f) {
                next = (next + 1) % kLoop.size();
                ++reached;
                to = kLoop[next] - Vec2(at.x, at.z);
            }
            carrier->transform().setEulerAngles(Vec3(0, glm::degrees(std::atan2(to.x, to.y)), 0));
        }
        engine.frame(kFrame);
    }
};

}  // namespace

// With `tumbling`, ten props are knocked tumbling again each second.
static void BM_Dum1Frame(benchmark::State& state, bool tumbling) {
    House house;
    if (!house.carrier || house.tumblers.size() != 10) {
        state.SkipWithError("dum1 did not load as expected");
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
BENCHMARK_CAPTURE(BM_Dum1Frame, atRest, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Dum1Frame, tumbling, true)->Unit(benchmark::kMicrosecond);
