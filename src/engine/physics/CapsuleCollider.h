#pragma once
// A capsule around `center`: `height` end to end (at least 2 * radius) along `direction`.
#include "engine/physics/Collider.h"

namespace pb {

enum class CapsuleAxis { X, Y, Z };

class CapsuleCollider : public Collider {
    PB_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleAxis direction = CapsuleAxis::Y;

    static void reflect(TypeBuilder<CapsuleCollider>& t);
    std::string validateLoaded() const override { return firstNegative({{"radius", radius}, {"height", height}}); }

protected:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void shapeParameters(float out[5]) const override;
};

// A Bullet capsule along `axis` of that radius and overall height.
std::unique_ptr<btCollisionShape> makeCapsuleShape(float radius, float height, CapsuleAxis axis);

}  // namespace pb
