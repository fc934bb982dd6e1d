/*
 * Builds a Bullet box from the size and the object's scale, and reports the unscaled size as its
 * shape parameters.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/physics/PhysicsState.h"

#include <algorithm>

namespace pb {

PB_REGISTER(BoxCollider);

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) { t.base<Collider>().field("size", &BoxCollider::size); }

std::string BoxCollider::validateLoaded() const {
    return firstNegative({{"size.x", size.x}, {"size.y", size.y}, {"size.z", size.z}});
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) const {
    // Bullet takes half extents: size 2 at scale -3 gives 3, and a flat axis still gets 0.001.
    Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-3f));
    auto box = std::make_unique<btBoxShape>(toBt(half));
    // Bullet keeps its margin inside the box; a thin box needs a thinner one.
    float smallest = std::min({half.x, half.y, half.z});
    // Twice Bullet's default margin of 0.04, so the margin shrinks without a jump.
    if (smallest < 0.08f) box->setMargin(smallest * 0.5f);
    return box;
}

void BoxCollider::shapeParameters(float out[5]) const {
    out[0] = size.x;
    out[1] = size.y;
    out[2] = size.z;
}

}  // namespace pb
