/*
 * Finds the ground with a line cast down from just above the followed object's origin and sets the
 * disc's position and scale from the hit. awake() records the disc's full local scale, and place()
 * multiplies that record, not the current scale, so shrinking never builds up from frame to frame.
 * place() therefore relies on awake() having run.
 */
#include "level/BlobShadow.h"

#include "engine/core/GameObject.h"
#include "engine/physics/LineCast.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace pb {

PB_REGISTER(BlobShadow);

void BlobShadow::reflect(TypeBuilder<BlobShadow>& t) {
    t.field("target", &BlobShadow::target)
        .field("start", &BlobShadow::start)
        .field("reach", &BlobShadow::reach)
        .field("lift", &BlobShadow::lift)
        .field("fadeHeight", &BlobShadow::fadeHeight)
        .field("smallest", &BlobShadow::smallest)
        .op("place", &BlobShadow::place);
}

namespace {

// The disc and the discs under it (a darker core over a lighter rim, say).
void showDiscs(GameObject& o, bool on) {
    for (Renderer* r : o.getComponents<Renderer>()) r->visible = on;
    for (Transform* c : o.transform().children()) showDiscs(c->gameObject(), on);
}

}  // namespace

void BlobShadow::awake() { fullScale_ = gameObject()->transform().localScale(); }

void BlobShadow::lateUpdate() { place(); }

bool BlobShadow::place() {
    GameObject* follow = target ? target.get() : gameObject()->parent();
    if (!follow) return false;
    const Vec3 feet = follow->transform().position();
    const Vec3 from = feet + kUp * start;
    RaycastHit hit;
    const bool ground = lineCast(engine(), from, from - kUp * reach, hit);
    showDiscs(*gameObject(), ground);
    if (!ground) {
        height_ = -1;
        return false;
    }
    height_ = std::max(0.0f, feet.y - hit.point.y);
    // With the defaults, feet 0.6 above the ground give k = 0.5 and size = 0.75. A fadeHeight of
    // zero or less means the smallest size and avoids a division by zero.
    const float k = fadeHeight > 0 ? std::clamp(height_ / fadeHeight, 0.0f, 1.0f) : 1.0f;
    const float size = 1 - (1 - smallest) * k;
    Transform& t = gameObject()->transform();
    t.setPosition(Vec3(feet.x, hit.point.y + lift, feet.z));
    t.setLocalScale(Vec3(fullScale_.x * size, fullScale_.y, fullScale_.z * size));
    return true;
}

}  // namespace pb
