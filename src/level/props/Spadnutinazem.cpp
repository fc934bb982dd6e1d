#include "level/props/Spadnutinazem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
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
        .op("nacteni", &Spadnutinazem::nacteni);
}

void Spadnutinazem::awake() {
    if (levelName(engine()) != kMenuScene) invoke("nacteni", engine().random().range(0, 1));
}

void Spadnutinazem::nacteni() {
    // Online, the pet is the local player's from the room manager, which is not built yet.
    if (singlePlay(engine()) && !kocka) kocka = playerPet(engine());
    rb = gameObject()->getComponent<Rigidbody>();
}

void Spadnutinazem::onCollisionEnter(const Collision& c) {
    if (scored_) return;
    const bool single = singlePlay(engine());
    if (!single && c.gameObject->compareTag("Player")) kocka = c.gameObject->getComponent<kockaskript>();
    if (glm::length(c.relativeVelocity) <= kHitSpeed) return;
    dir = c.relativeVelocity;
    if (auto* sound = gameObject()->getComponent<AudioSource>()) sound->play();
    if (single) {
        if (levelKind(engine()) == LevelKind::Offices && name().starts_with("mesh_office_monitor") && !done) {
            done = true;
            if (kocka) kocka->rozbitMonitor();
        }
        if (kocka) {
            if (tv) kocka->odmenaTV();
            else kocka->odmena();
        }
    }
    // Online, the network pet's rewards belong to the online pet state, which is not built yet.
    if (tv) {
        gameObject()->sendMessage("a1");
        gameObject()->sendMessage("rozbitaTVevent");
    }
    scored_ = true;
    engine().destroy(this);
}

}  // namespace pb
