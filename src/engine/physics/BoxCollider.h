#pragma once
// A box of `size` centred on `center`, turned with its object.
#include "engine/physics/Collider.h"

namespace pb {

class BoxCollider : public Collider {
    PB_COMPONENT(BoxCollider)
public:
    Vec3 size{1};

    static void reflect(TypeBuilder<BoxCollider>& t);
    std::string validateLoaded() const override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void shapeParameters(float out[5]) const override;
};

}  // namespace pb
