#pragma once
// A sphere of `radius` around `center`; scaled by the largest axis of its object's scale.
#include "engine/physics/Collider.h"

namespace pb {

class SphereCollider : public Collider {
    PB_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;

    static void reflect(TypeBuilder<SphereCollider>& t);
    std::string validateLoaded() const override { return firstNegative({{"radius", radius}}); }

protected:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void shapeParameters(float out[5]) const override { out[0] = radius; }
};

}  // namespace pb
