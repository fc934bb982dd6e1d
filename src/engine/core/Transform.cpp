/*
 * Derives world position, rotation and scale by walking the parent chain on each call, with no
 * cached world values, and turns world-space writes into local ones through the inverse walk.
 * Writes end in touch() or restamp(), which stamp the subtree from a counter shared by all
 * transforms. Taking the clock also records how far readers have looked, and touch() uses that to
 * skip needless walks.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <atomic>

namespace pb {

namespace {
// Engines may run on several threads; the stamps only need to grow.
std::atomic<uint64_t> changeClock_{0};
// The latest clock any reader has taken: a stamp above it reads as changed to every reader.
std::atomic<uint64_t> lookedAt_{0};
}  // namespace

uint64_t Transform::changeClock() {
    const uint64_t now = changeClock_.load(std::memory_order_relaxed);
    uint64_t seen = lookedAt_.load(std::memory_order_relaxed);
    // Raises lookedAt_ but never lowers it: a failed exchange reloads `seen`, and the loop ends
    // once another thread has stored an equal or later value.
    while (seen < now && !lookedAt_.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {}
    return now;
}

void Transform::touch() {
    // Written again before anyone looked: the subtree's stamps (none older than this one's) still
    // read as changed, so an animated object with a large subtree pays for one pass per look.
    if (changed_ > lookedAt_.load(std::memory_order_relaxed)) return;
    // With the last look at 5 and the clock at 7, a transform stamped 6 is skipped above; after a
    // reader takes 7, the next write stamps 8.
    restamp();
}

// fetch_add returns the old count, so the +1 makes the stamp equal to the new clock and higher
// than any clock taken before.
void Transform::restamp() { stampSubtree(changeClock_.fetch_add(1, std::memory_order_relaxed) + 1); }

void Transform::stampSubtree(uint64_t stamp) {
    changed_ = stamp;
    for (Transform* c : children_) c->stampSubtree(stamp);
}

Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

Quat Transform::rotation() const {
    // Normalized at each level so that rounding errors do not build up along a deep chain.
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies axis by axis and ignores rotation, so it is only approximate below a rotated child of
// an unevenly scaled parent.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::transformPoint(const Vec3& local) const {
    // Scale, then rotate, then move: local x 1 with scale 2, no rotation and position x 3 gives 5
    // in the parent's space.
    Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    // The outermost parent is undone first, then each level removes its own position, rotation and
    // scale, the reverse of transformPoint().
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 unrotated = glm::inverse(localRotation_) * (p - localPosition_);
    // An axis scaled to 0 has no inverse; it yields 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

void Transform::setPosition(const Vec3& world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    touch();
}

void Transform::setRotation(const Quat& world) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
    touch();
}

void Transform::translate(const Vec3& delta, bool worldSpace) {
    // In both modes delta is a world-space length: a local one is turned by the rotation but not
    // scaled.
    if (worldSpace) setPosition(position() + delta);
    else setPosition(position() + rotation() * delta);
}

void Transform::rotate(const Vec3& e, bool worldSpace) {
    Quat q = quatFromEuler(e);
    // Multiplying on the left turns about the world axes, on the right about the transform's own
    // axes.
    if (worldSpace) setRotation(q * rotation());
    else setLocalRotation(localRotation_ * q);
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    // A target at this position gives no direction to face, so the rotation stays as it is.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(lookRotation(d, up));
}

bool Transform::isChildOf(const Transform& ancestor) const {
    // Starts at this transform itself, so setParent() also refuses to make a transform its own
    // parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

bool Transform::setParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return true;
    if (newParent && newParent->isChildOf(*this)) return false;
    // The world pose must be read before parent_ changes, since these calls walk the parent chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        // World scale 6 under a new parent of scale 2 becomes local 3; an axis where the parent
        // has 0 becomes 0.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    // A fresh stamp for the whole subtree: none may be older than its new parent's.
    restamp();
    owner_.onParentChanged();
    return true;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty steps are skipped, so "Arm//Hand" equals "Arm/Hand" and a leading slash does not
        // start from the root.
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            t = t->parent_;
            if (!t) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        // Looks at direct children only; among children with the same name the first in order
        // wins.
        for (Transform* c : t->children_)
            if (c->owner_.name() == step) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

}  // namespace pb
