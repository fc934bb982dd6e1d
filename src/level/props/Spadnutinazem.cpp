/*
 * Turns the first hard knock on an object into one reward for the pet. Outside the menu scene
 * awake() schedules nacteni(), which takes the pet at once in single play and starts the repeating
 * najitHrace() online. onCollisionEnter() then rewards kocka directly, or online through the
 * network pet beside it. If no pet is known by the time of the knock, the sound and the
 * television's messages still go out, but no reward is given.
 */
#include "level/props/Spadnutinazem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "level/kockaskript.h"
#include "level/props/PropSupport.h"

#include <glm/geometric.hpp>

namespace pb {

PB_REGISTER(Spadnutinazem);

void Spadnutinazem::reflect(TypeBuilder<Spadnutinazem>& t) {
    t.field("kocka", &Spadnutinazem::kocka)
        .field("rb", &Spadnutinazem::rb)
        .field("dir", &Spadnutinazem::dir)
        .field("tv", &Spadnutinazem::tv)
        .field("done", &Spadnutinazem::done)
        .op("nacteni", &Spadnutinazem::nacteni)
        .op("najitHrace", &Spadnutinazem::najitHrace);
}

void Spadnutinazem::awake() {
    if (levelName(engine()) != kMenuScene) invoke("nacteni", engine().random().range(0, 1));
}

void Spadnutinazem::nacteni() {
    if (!singlePlay(engine())) {
        Random& r = engine().random();
        const float first = r.range(0.0f, kSearchEvery), every = r.range(0.0f, kSearchEvery);
        invokeRepeating("najitHrace", first, every);
    } else if (!kocka) {
        kocka = playerPet(engine());
    }
    rb = gameObject()->getComponent<Rigidbody>();
}

void Spadnutinazem::najitHrace() {
    kockaskript* local = roomLocalPet(engine());
    if (!local) return;  // the room has not spawned the local pet yet: look again later
    kocka = Ref<kockaskript>(local);
    cancelInvoke("najitHrace");
}

void Spadnutinazem::onCollisionEnter(const Collision& c) {
    if (scored_) return;
    const bool single = singlePlay(engine());
    // Online, a touch by a pet replaces the pet to reward even when it is soft, because this comes
    // before the speed test: a touch at speed 1 only notes the pet, and a later knock above 2
    // pays.
    if (!single && c.gameObject->compareTag("Player")) kocka = c.gameObject->getComponent<kockaskript>();
    if (glm::length(c.relativeVelocity) <= kHitSpeed) return;
    dir = c.relativeVelocity;
    if (auto* sound = gameObject()->getComponent<AudioSource>()) sound->play();
    if (single) {
        if (levelKind(engine()) == LevelKind::Offices && name().starts_with("mesh_office_monitor") && !done) {
            done = true;
            // Comes on top of the ordinary reward below, not instead of it.
            if (kocka) kocka->rozbitMonitor();
        }
        if (kocka) {
            if (tv) kocka->odmenaTV();
            else kocka->odmena();
        }
    } else rewardNetworkPet(kocka.get(), tv ? "odmenaTV" : "odmena");
    if (tv) {
        gameObject()->sendMessage("a1");
        gameObject()->sendMessage("rozbitaTVevent");
    }
    scored_ = true;
    engine().destroy(this);
}

}  // namespace pb
