/*
 * Takes random bites off LifeEnergy and runs the death steps when it reaches zero or less.
 * Damage() is the way in; die() sets deadBool, which turns later bites away. The animation,
 * follower, slider and trigger are each checked before use, so a spider lacking some of them still
 * dies.
 */
#include "level/PavoukLife.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace pb {

PB_REGISTER(PavoukLife);

namespace {
constexpr int kBiteMin = 20, kBiteMax = 49;
}

void PavoukLife::reflect(TypeBuilder<PavoukLife>& t) {
    t.field("LifeEnergy", &PavoukLife::LifeEnergy)
        .field("trigger", &PavoukLife::trigger)
        .field("slider", &PavoukLife::slider)
        .field("deadBool", &PavoukLife::deadBool)
        .op("Damage", &PavoukLife::Damage);
}

void PavoukLife::awake() {
    anim = Ref<Animation>(gameObject()->getComponent<Animation>());
    FS = Ref<SplineFollower>(gameObject()->getComponent<SplineFollower>());
}

void PavoukLife::Damage() {
    // A dead spider is past biting: its death ran once.
    if (deadBool) return;
    LifeEnergy -= engine().random().range(kBiteMin, kBiteMax);
    // LifeEnergy itself may go negative, as in 10 - 30 = -20; the slider then gets 0.
    if (slider) slider->setValue(static_cast<float>(std::max(LifeEnergy, 0)) / kFullLife);
    if (LifeEnergy <= 0) die();
}

void PavoukLife::die() {
    deadBool = true;
    if (slider)
        if (GameObject* bar = slider->gameObject()->parent()) bar->setActive(false);
    if (FS) {
        FS->setEnabled(false);
        if (FS->path) FS->path->setActive(false);
    }
    gameObject()->setName("deadSpider");
    if (trigger) trigger->stop = true;
    if (anim) anim->play("deathNormal");
}

}  // namespace pb
