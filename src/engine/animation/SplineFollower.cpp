/*
 * Moves an object along a smooth curve at even speed, using a table of curve samples with the
 * length covered up to each. Every update turns the distance travelled into a fraction of the
 * total length, and pointAt() turns that fraction back into a position. Both length() and
 * pointAt() call rebuild() first, so edits to the points or the loop flag take effect on the next
 * use.
 */
#include "engine/animation/SplineFollower.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace pb {

PB_REGISTER(SplineFollower);

namespace {
constexpr int kSamplesPerSegment = 32;
}

void SplineFollower::reflect(TypeBuilder<SplineFollower>& t) {
    t.field("points", &SplineFollower::points)
        .field("speed", &SplineFollower::speed)
        .field("loop", &SplineFollower::loop)
        .field("faceForward", &SplineFollower::faceForward)
        .field("progress", &SplineFollower::progress)
        .field("path", &SplineFollower::path);
}

std::string SplineFollower::validateLoaded() const {
    if (points.size() < 2) return "a path needs at least two points";
    return {};
}

int SplineFollower::segmentCount() const {
    int n = static_cast<int>(points.size());
    if (n < 2) return 0;
    return loop ? n : n - 1;
}

// Evaluates one segment's cubic for t in 0..1. At t = 0 it yields p1 and at t = 1 it yields p2;
// the outer points p0 and p3 only bend the curve between them.
Vec3 SplineFollower::curve(int segment, float t) const {
    const int n = static_cast<int>(points.size());
    auto at = [&](int i) {
        // The second modulo handles negative indices: with 4 points, -1 becomes -1 + 4 = 3, the
        // last point.
        if (loop) return points[static_cast<size_t>(((i % n) + n) % n)];
        // An open path has no neighbours beyond its ends, so the end point stands in for them.
        return points[static_cast<size_t>(std::clamp(i, 0, n - 1))];
    };
    Vec3 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

void SplineFollower::rebuild() const {
    if (builtPoints_ == points && builtLoop_ == loop && !samples_.empty()) return;
    builtPoints_ = points;
    builtLoop_ = loop;
    samples_.clear();
    distances_.clear();
    if (points.empty()) return;
    // The table starts at distance 0, and each segment adds its end but not its start, so joints
    // are not stored twice. Three open points give 2 * 32 + 1 = 65 samples.
    samples_.push_back(points.front());
    distances_.push_back(0);
    for (int s = 0; s < segmentCount(); ++s)
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            Vec3 p = curve(s, static_cast<float>(k) / kSamplesPerSegment);
            distances_.push_back(distances_.back() + glm::length(p - samples_.back()));
            samples_.push_back(p);
        }
}

float SplineFollower::length() const {
    rebuild();
    return distances_.empty() ? 0 : distances_.back();
}

Vec3 SplineFollower::pointAt(float fraction) const {
    rebuild();
    if (samples_.empty()) return transform().position();
    float total = distances_.back();
    if (samples_.size() == 1 || total <= 0) return samples_.front();
    float d = std::clamp(fraction, 0.0f, 1.0f) * total;
    // Finds the first sample at or beyond d, then blends from the one before it. With distances 0,
    // 2, 5 and d = 3 that is index 2, and w = (3 - 2) / 3.
    auto it = std::lower_bound(distances_.begin(), distances_.end(), d);
    // A d of 0 finds index 0, which has no predecessor, so the index is raised to 1.
    size_t i = std::max<size_t>(1, static_cast<size_t>(it - distances_.begin()));
    i = std::min(i, samples_.size() - 1);
    float span = distances_[i] - distances_[i - 1];
    float w = span > 0 ? (d - distances_[i - 1]) / span : 0;
    return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * w;
}

void SplineFollower::start() {
    // Places the object on the curve before the first update, so the first direction is measured
    // along the path and not from wherever the object stood.
    if (points.size() >= 2) transform().setPosition(pointAt(progress));
}

void SplineFollower::update() {
    float total = length();
    if (points.size() < 2 || total <= 0 || finished()) return;
    Vec3 before = transform().position();
    float p = progress + static_cast<float>(engine().time().deltaTime) * speed / total;
    // Subtracting the floor wraps both ways: 1.25 becomes 0.25, and -0.25 from a negative speed
    // becomes 0.75.
    if (loop) p -= std::floor(p);
    else p = std::clamp(p, 0.0f, 1.0f);
    progress = p;
    Vec3 now = pointAt(progress);
    transform().setPosition(now);
    Vec3 dir = now - before;
    // Normalizing a near-zero step would give no usable direction, so the object keeps its
    // rotation.
    if (faceForward && glm::length(dir) > 1e-6f) transform().setRotation(lookRotation(glm::normalize(dir)));
}

}  // namespace pb
