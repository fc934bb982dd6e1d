#pragma once
// The house-interaction kit's pick-up behaviour: an object that a holder can carry. While held it
// follows the holder at `offset` and its rigid body is kinematic; put down, the body falls again.
// A disabled pick-up cannot be taken and lets go of what it held (a breakage switches it off).
#include "engine/core/Component.h"

namespace pb {

class PickUp : public Component {
    PB_COMPONENT(PickUp)
public:
    Vec3 offset{0, 0.3f, 0.3f};  // in the holder's frame

    static void reflect(TypeBuilder<PickUp>& t);

    void lateUpdate() override;
    void onDisable() override;

    // False when the pick-up is disabled, its object inactive or already held.
    bool pickUp(GameObject* holder);
    void putDown();
    bool isHeld() const { return held_; }
    GameObject* holder() const { return holder_.get(); }

private:
    Ref<GameObject> holder_;
    bool held_ = false;
    bool wasKinematic_ = false;
};

}  // namespace pb
