#pragma once
// An office spider: bitten by the pet, it loses health and, at none left, dies. Its zone stops
// waking it, its path hides and it takes the name the pet's bite check no longer matches.
#include "engine/animation/Animation.h"
#include "engine/animation/SplineFollower.h"
#include "engine/core/Component.h"
#include "engine/ui/UISlider.h"
#include "level/animationON_Off.h"

namespace pb {

class PavoukLife : public Component {
    PB_COMPONENT(PavoukLife)
public:
    static constexpr int kFullLife = 100;

    int LifeEnergy = kFullLife;
    Ref<Animation> anim;           // the spider's own animations
    Ref<animationON_Off> trigger;  // its activation zone
    Ref<UISlider> slider;          // health, 0..1 of full health; its parent is the health bar
    bool deadBool = false;
    Ref<SplineFollower> FS;  // its own path follower

    static void reflect(TypeBuilder<PavoukLife>& t);
    void awake() override;

    void Damage();  // one bite: 20..49 off; dead at 0 or less

private:
    void die();
};

}  // namespace pb
