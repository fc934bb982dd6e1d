#pragma once
// A room's loose props wake only while the pet is in the room: on the volume holding them, the
// rigid body of every direct child is simulated while the pet is inside and kinematic (held where
// it lies) otherwise. They start kinematic, so a room the pet has not entered costs no physics.
#include "engine/core/Component.h"

namespace pb {

class Optimal : public Component {
    PB_COMPONENT(Optimal)
public:
    static void reflect(TypeBuilder<Optimal>& t);
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    bool simulating() const { return inside_ > 0; }

private:
    void simulate(bool on);
    int inside_ = 0;  // the pet's colliders in the volume
};

}  // namespace pb
