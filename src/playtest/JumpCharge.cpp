#include "playtest/JumpCharge.h"

#include <algorithm>
#include <cmath>

namespace pb::playtest {

namespace {
constexpr float kGravityScale = 1.2f;  // the pet's controller falls at gravity x 1.2
constexpr int kSearchSteps = 40;       // bisection on a monotone increment: far below a frame's charge
}  // namespace

float JumpModel::fall() const { return gravity * kGravityScale; }

float JumpModel::launchSpeed(float charge) const { return restSpeed + (increment ? increment(charge) : 0.0f); }

float JumpModel::descentTime(float charge, float height) const {
    const float v = launchSpeed(charge), g = fall();
    if (g <= 0) return -1;
    const float d = v * v - 2 * g * height;
    if (d < 0) return -1;
    return (v + std::sqrt(d)) / g;
}

float JumpModel::apex(float charge) const {
    const float v = launchSpeed(charge);
    const float g = fall();
    if (g <= 0 || v <= 0) return 0;
    return v * v / (2 * g);
}

ChargeChoice chooseCharge(const JumpModel& model, float height, double dt, float flight) {
    ChargeChoice out;
    auto enough = [&](float charge) {
        return model.apex(charge) >= height && model.descentTime(charge, height) >= flight;
    };
    if (!enough(1)) return out;
    out.reachable = true;
    // The button charges by chargeRate x dt on every held frame and the release reads what was
    // reached, so the charge comes in whole frames: the fewest frames whose charge is enough.
    const float perFrame = static_cast<float>(model.chargeRate * dt);
    if (enough(perFrame) || perFrame <= 0) {
        out.charge = std::max(0.0f, perFrame);
        return out;
    }
    // Both the apex and the way down grow with the charge.
    float lo = 0, hi = 1;
    for (int i = 0; i < kSearchSteps; ++i) {
        const float mid = (lo + hi) / 2;
        (enough(mid) ? hi : lo) = mid;
    }
    const int frames = static_cast<int>(std::ceil(hi / perFrame - 1e-4f));
    // A held button fires by itself at a full charge: never hold longer than that.
    const int most = static_cast<int>(std::ceil(1.0f / perFrame));
    out.holdFrames = std::clamp(frames, 1, most);
    out.charge = std::min(1.0f, out.holdFrames * perFrame);
    return out;
}

}  // namespace pb::playtest
