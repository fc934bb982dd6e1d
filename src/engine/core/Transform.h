#pragma once
// Position, rotation and scale relative to a parent; world values derive through the parents.
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace pb {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        touch();
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        touch();
    }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) {
        localRotation_ = quatFromEuler(e);
        touch();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setPosition(const Vec3& world);
    void setRotation(const Quat& world);
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    void translate(const Vec3& delta, bool worldSpace = false);
    void rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void lookAt(const Vec3& worldTarget, const Vec3& up = kUp);

    Transform* parent() const { return parent_; }
    // Re-parents; keeps the world pose unless told not to. A parent inside this subtree is refused.
    bool setParent(Transform* newParent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_.at(i); }
    Transform* find(std::string_view path) const;  // "Arm/Hand", relative to this
    Transform* root();
    bool isChildOf(const Transform& ancestor) const;
    int siblingIndex() const;

    // A change counter: the stamp of the last write to this transform or to any of its
    // ancestors (a write stamps the whole subtree, unless it already carries a stamp newer than
    // any taken from changeClock()). Whoever keeps changeClock() from when it last looked knows
    // nothing here moved while changeStamp() is not above it. A child's stamp is never older
    // than its parent's.
    uint64_t changeStamp() const { return changed_; }
    static uint64_t changeClock();

private:
    GameObject& owner_;
    uint64_t changed_ = 0;  // first, so that a look at the stamp reads the object's first cache line
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    void touch();
    void restamp();
    void stampSubtree(uint64_t stamp);
};

}  // namespace pb
