/*
 * Makes a character respond to the pet's touch with a crossfade and a random clip, then ignores
 * further touches until a timer clears `pauza`.
 */
#include "level/props/ChangeAnimation.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace pb {

PB_REGISTER(ChangeAnimation);

void ChangeAnimation::reflect(TypeBuilder<ChangeAnimation>& t) {
    t.field("Animace", &ChangeAnimation::Animace)
        .field("klip", &ChangeAnimation::klip)
        .field("pauza", &ChangeAnimation::pauza)
        .op("konecPauzy", &ChangeAnimation::konecPauzy);
}

void ChangeAnimation::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("Player") || pauza) return;
    if (GameObject* character = Animace.get()) {
        if (auto* animator = character->getComponent<Animator>()) animator->crossFade("Sitidle", kFade);
        auto* voice = character->getComponent<AudioSource>();
        if (voice && !klip.empty())
            voice->playOneShot(klip[engine().random().range(0, static_cast<int32_t>(klip.size()) - 1)]);
    }
    // The pause starts even if no character is set, and touches during it do not lengthen it: of
    // touches at 0, 2 and 3.5 seconds, those at 0 and 3.5 count.
    pauza = true;
    invoke("konecPauzy", kPause);
}

void ChangeAnimation::konecPauzy() { pauza = false; }

}  // namespace pb
