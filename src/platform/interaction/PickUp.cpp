/*
 * Lets a holder carry the object: pickUp freezes its body, lateUpdate places it each time it runs,
 * and putDown gives the body back its earlier state.
 */
#include "platform/interaction/PickUp.h"

#include "engine/physics/Rigidbody.h"

namespace pb {

PB_REGISTER(PickUp);

void PickUp::reflect(TypeBuilder<PickUp>& t) {
    t.field("offset", &PickUp::offset)
        .op("pickUp", [](PickUp& p, GameObject* holder) { p.pickUp(holder); })
        .op("putDown", &PickUp::putDown);
}

bool PickUp::pickUp(GameObject* holder) {
    if (!holder || held_ || !isActiveAndEnabled()) return false;
    holder_ = holder;
    held_ = true;
    if (auto* rb = gameObject()->getComponent<Rigidbody>()) {
        // Saved before it is overwritten, so that a body that was already kinematic stays so after
        // putDown.
        wasKinematic_ = rb->isKinematic;
        rb->isKinematic = true;
        rb->setVelocity(Vec3(0));
    }
    // Places the object at the holder at once instead of waiting for the next update.
    lateUpdate();
    return true;
}

void PickUp::putDown() {
    // Without this check, disabling an object nobody holds would overwrite its body's kinematic
    // flag.
    if (!held_) return;
    held_ = false;
    holder_.reset();
    if (auto* rb = gameObject()->getComponent<Rigidbody>()) rb->isKinematic = wasKinematic_;
}

void PickUp::lateUpdate() {
    GameObject* h = holder_.get();
    if (!h) {
        // The holder went away: the object drops where it is.
        putDown();
        return;
    }
    transform().setPosition(h->transform().transformPoint(offset));
    transform().setRotation(h->transform().rotation());
}

void PickUp::onDisable() { putDown(); }

}  // namespace pb
