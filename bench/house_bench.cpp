// Whole frames of a furnished house (bench/house, written by bench/make_house.py): about 450
// static colliders, 80 props, 40 triggers, 200 repeating timers and a walker on a character
// controller looping through the rooms. "realtime" is game seconds run per second of wall time.
#include "SceneBench.h"
#include "engine/physics/CharacterController.h"

#include <array>
#include <vector>

using namespace pb;

namespace pb {

// Walks its controller around the square through (±corner, ±corner), under gravity.
class HouseWalker : public Component {
    PB_COMPONENT(HouseWalker)
public:
    float speed = 2;
    float corner = 9;

    static void reflect(TypeBuilder<HouseWalker>& t) {
        t.field("speed", &HouseWalker::speed).field("corner", &HouseWalker::corner);
    }

    void update() override {
        auto* controller = gameObject()->getComponent<CharacterController>();
        if (!controller) return;
        const float dt = static_cast<float>(engine().time().deltaTime);
        static constexpr std::array<Vec3, 4> kSigns{Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1), Vec3(-1, 0, -1)};
        const Vec3 here = transform().position();
        Vec3 to = kSigns[next_] * corner - Vec3(here.x, 0, here.z);
        if (glm::length(to) < 0.05f) {
            next_ = (next_ + 1) % kSigns.size();
            to = kSigns[next_] * corner - Vec3(here.x, 0, here.z);
        }
        const float len = glm::length(to);
        const Vec3 walk = len > 0 ? to * (std::min(speed * dt, len) / len) : Vec3(0);
        fallSpeed_ = controller->isGrounded() ? -1.0f : fallSpeed_ - 9.81f * dt;
        controller->move(walk + Vec3(0, fallSpeed_ * dt, 0));
    }

private:
    size_t next_ = 0;
    float fallSpeed_ = 0;
};
PB_REGISTER(HouseWalker);

}  // namespace pb

namespace {

using namespace pb::bench;

struct House : SceneBench {
    HouseWalker* walker = nullptr;

    House() : SceneBench(PB_BENCH_DIR "/house", "house") {
        if (!loaded) return;
        walker = engine.findObjectOfType<HouseWalker>();
        // Ten seconds for the props to settle and the timers to spread out.
        settle(600);
    }

    // Throws every eighth prop.
    void knock(int round) {
        std::vector<Rigidbody*> which;
        for (size_t i = 0; i < props.size(); i += 8) which.push_back(props[i].get());
        SceneBench::knock(which, round);
    }
};

}  // namespace

// The walker walking; with `tumbling`, ten props are knocked tumbling again each second.
static void BM_HouseFrame(benchmark::State& state, bool tumbling) {
    House house;
    if (house.props.size() != 80 || !house.walker) {
        state.SkipWithError("house scene did not load as expected");
        return;
    }
    int frame = 0, samples = 0;
    double awakeSum = 0;
    for (auto _ : state) {
        if (tumbling && frame % 60 == 0) house.knock(frame / 60);
        house.engine.frame(kFrame);
        if (++frame % 16 == 0) {  // props awake, on average
            awakeSum += house.awake();
            ++samples;
        }
    }
    report(state, house, awakeSum, samples);
}
BENCHMARK_CAPTURE(BM_HouseFrame, atRest, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HouseFrame, tumbling, true)->Unit(benchmark::kMicrosecond);
