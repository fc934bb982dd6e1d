#pragma once
// An activation zone for one animated character (a spider, a person): the character rests until
// the pet stays in the zone, then plays its default animation, follows its path and shows its
// path and health bar; when the pet leaves it rests again. The zone ignores the pet for its first
// second, until it has put the character to rest. A closed zone (a dead spider) wakes nothing,
// and on the pet's leaving it stops all of the character's animations.
#include "engine/animation/Animation.h"
#include "engine/animation/SplineFollower.h"
#include "engine/core/Component.h"

namespace pb {

class animationON_Off : public Component {
    PB_COMPONENT(animationON_Off)
public:
    Ref<Animation> anim;
    Ref<SplineFollower> Spline;  // optional
    Ref<GameObject> HealthBar;   // optional
    bool stop = false;           // closed for good
    bool Enter = true;           // the character is active
    Ref<GameObject> Spliny;      // the follower's path object, found at start

    static void reflect(TypeBuilder<animationON_Off>& t);
    void start() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    void rest();  // the start routine's second step, 1 s after start

private:
    // Disables the first of the resting list's animations that is playing (MOVE at speed 3 first
    // when `speedUpMove`).
    void disableFirstPlaying(bool speedUpMove);
    void showExtras(bool on);
};

}  // namespace pb
