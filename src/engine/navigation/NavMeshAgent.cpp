/*
 * Moves an object along a corridor of mesh polygons, one step per update. Requests only set flags;
 * the update then places the agent on a new mesh, follows outside movement, plans if asked, and
 * steers at the next corner, in that order. The corridor holds the true position and the transform
 * is copied from it, while lastPosition_ remembers what was written so that a push from elsewhere
 * shows up as a difference.
 */
#include "engine/navigation/NavMeshAgent.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

namespace pb {

PB_REGISTER(NavMeshAgent);

namespace {
constexpr int kMaxCorners = 16;
Vec3 vec(const float* f) { return Vec3(f[0], f[1], f[2]); }
}  // namespace

void NavMeshAgent::reflect(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance);
}

NavMeshAgent::NavMeshAgent() : corridor_(std::make_unique<dtPathCorridor>()) {
    // Sized like the buffer planPolygons fills, so the longest plan fits.
    corridor_->init(NavMesh::kMaxPathPolys);
}

NavMeshAgent::~NavMeshAgent() = default;

std::string NavMeshAgent::validateLoaded() const {
    return firstNegative({{"speed", speed}, {"acceleration", acceleration}, {"stoppingDistance", stoppingDistance}});
}

void NavMeshAgent::setDestination(const Vec3& p) {
    destination_ = p;
    hasDestination_ = true;
    // Planning waits for the update, so several calls in one frame cost one search. Until then
    // arrived() stays false, even if the old path was finished.
    repath_ = true;
}

void NavMeshAgent::resetPath() {
    hasDestination_ = false;
    repath_ = false;
    status_ = NavPathStatus::None;
    remaining_ = 0;
    if (placed_) corridor_->reset(corridor_->getFirstPoly(), corridor_->getPos());
}

bool NavMeshAgent::place(const NavMesh& nav) {
    Vec3 at = transform().position();
    const Vec3 ext = nav.searchExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    // On failure neither corridor nor transform is touched, and update tries again next frame.
    if (dtStatusFailed(nav.query()->findNearestPoly(&at.x, &ext.x, &nav.filter(), &ref, nearest)) || !ref) return false;
    corridor_->reset(ref, nearest);
    velocity_ = Vec3(0);
    lastPosition_ = vec(nearest);
    transform().setPosition(lastPosition_);
    return true;
}

void NavMeshAgent::plan(const NavMesh& nav) {
    repath_ = false;
    const Vec3 pos = vec(corridor_->getPos());
    corridor_->reset(corridor_->getFirstPoly(), &pos.x);
    dtPolyRef polys[NavMesh::kMaxPathPolys];
    int n = 0;
    Vec3 end;
    status_ = nav.planPolygons(corridor_->getFirstPoly(), pos, destination_, polys, n, end);
    // With None the corridor keeps just the polygon under the agent, left by the reset above.
    if (status_ != NavPathStatus::None) corridor_->setCorridor(&end.x, polys, n);
}

int NavMeshAgent::corners(const NavMesh& nav, float* out, int max) const {
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    // Corners the agent already stands on are left out, so zero can simply mean the end is
    // reached.
    return corridor_->findCorners(out, flags, refs, std::min(max, kMaxCorners), nav.query(), &nav.filter());
}

std::vector<Vec3> NavMeshAgent::pathCorners() const {
    std::vector<Vec3> out;
    NavMesh* nav = engine().findModule<NavMesh>();
    // After a new bake the corridor's polygon references belong to the old mesh until update
    // places the agent again.
    if (!placed_ || !nav || !nav->ready() || nav->generation() != generation_) return out;
    out.push_back(vec(corridor_->getPos()));
    if (!hasDestination_) return out;
    float c[kMaxCorners * 3];
    const int n = corners(*nav, c, kMaxCorners);
    for (int i = 0; i < n; ++i) out.push_back(vec(&c[i * 3]));
    return out;
}

void NavMeshAgent::update() {
    NavMesh* nav = engine().findModule<NavMesh>();
    if (!nav || !nav->ready()) return;
    if (generation_ != nav->generation()) {
        generation_ = nav->generation();
        placed_ = false;
        if (hasDestination_) repath_ = true;
    }
    if (!placed_) {
        placed_ = place(*nav);
        if (!placed_) {
            status_ = NavPathStatus::None;
            return;
        }
    }
    // Moved by something else since the last frame: follow, but only as far as the mesh goes.
    Vec3 here = transform().position();
    // The small tolerance keeps rounding in the transform from passing for a push.
    if (glm::length(here - lastPosition_) > 1e-5f) {
        corridor_->movePosition(&here.x, nav->query(), &nav->filter());
        lastPosition_ = vec(corridor_->getPos());
        transform().setPosition(lastPosition_);
    }
    // Comes after following a push, so the plan starts from where the agent now is.
    if (repath_) plan(*nav);
    if (!hasDestination_ || status_ == NavPathStatus::None) {
        velocity_ = Vec3(0);
        remaining_ = 0;
        return;
    }

    float c[kMaxCorners * 3];
    const int n = corners(*nav, c, kMaxCorners);
    const Vec3 pos = vec(corridor_->getPos());
    remaining_ = 0;
    Vec3 prev = pos;
    for (int i = 0; i < n; ++i) {
        remaining_ += glm::length(vec(&c[i * 3]) - prev);
        prev = vec(&c[i * 3]);
    }
    // A full buffer may hide further corners. The rest is taken as a straight line to the target,
    // so the distance may be too short until the agent gets closer.
    if (n == kMaxCorners) remaining_ += glm::length(vec(corridor_->getTarget()) - prev);

    const float dt = static_cast<float>(engine().time().deltaTime);
    const float left = remaining_ - stoppingDistance;
    if (n == 0 || left <= kArriveSlack || dt <= 0) {
        velocity_ = Vec3(0);
        return;
    }
    Vec3 toward = vec(c) - pos;
    // Steering is level; movePosition puts the height back on the mesh.
    toward.y = 0;
    const float len = glm::length(toward);
    if (len < 1e-6f) {
        velocity_ = Vec3(0);
        return;
    }
    // Brake so as to stop where the stopping distance begins.
    const float cruise = std::min(speed, std::sqrt(2 * acceleration * left));
    const Vec3 desired = toward / len * cruise;
    Vec3 change = desired - velocity_;
    const float maxChange = acceleration * dt;
    if (glm::length(change) > maxChange) change *= maxChange / glm::length(change);
    velocity_ += change;
    Vec3 step = velocity_ * dt;
    const float stepLen = glm::length(step);
    // A long frame must not carry the agent past its stopping point.
    if (stepLen > left) step *= left / stepLen;
    Vec3 next = pos + step;
    corridor_->movePosition(&next.x, nav->query(), &nav->filter());
    // Read back from the corridor, not from next, because the mesh edge may have cut the step
    // short.
    lastPosition_ = vec(corridor_->getPos());
    transform().setPosition(lastPosition_);
}

}  // namespace pb
