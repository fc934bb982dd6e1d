/*
 * Builds Bullet capsules from a radius, an overall height and an axis; the collider applies its
 * object's scale first, then shares makeCapsuleShape with callers that bring their own dimensions.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/physics/PhysicsState.h"

#include <algorithm>

namespace pb {

PB_ENUM(CapsuleAxis, {{"X", CapsuleAxis::X}, {"Y", CapsuleAxis::Y}, {"Z", CapsuleAxis::Z}});
PB_REGISTER(CapsuleCollider);

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

std::unique_ptr<btCollisionShape> makeCapsuleShape(float radius, float height, CapsuleAxis axis) {
    // Clamped before the straight part is derived: radius 0.5 and height 2 leave 1, while height
    // 0.8 leaves 0, a sphere.
    radius = std::max(1e-3f, radius);
    // Bullet measures the straight part only.
    float straight = std::max(0.0f, height - 2 * radius);
    switch (axis) {
        case CapsuleAxis::X: return std::make_unique<btCapsuleShapeX>(radius, straight);
        case CapsuleAxis::Z: return std::make_unique<btCapsuleShapeZ>(radius, straight);
        case CapsuleAxis::Y: break;
    }
    return std::make_unique<btCapsuleShape>(radius, straight);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) const {
    // The enum's order must stay X, Y, Z, since its value indexes the scale.
    int a = static_cast<int>(direction);
    float along = scale[a];
    // The cross-section stays round, so the larger scale wins: (2, 3, 1) along Y doubles the
    // radius and triples the height.
    float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    return makeCapsuleShape(radius * across, height * along, direction);
}

void CapsuleCollider::shapeParameters(float out[5]) const {
    out[0] = radius;
    out[1] = height;
    out[2] = static_cast<float>(direction);
}

}  // namespace pb
