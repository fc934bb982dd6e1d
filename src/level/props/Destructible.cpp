/*
 * Breaks an object on a hard impact, or on the pet's mere touch when `trpaslik` is set: reward
 * first, then the pieces, then the end of the object. Both ways share spawnPieces and shatter, and
 * `frac` lets only one of them run, once. The pet to reward is held in `kocka`: in single play
 * nacteni looks it up if unset, otherwise contact with a pet sets it.
 */
#include "level/props/Destructible.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "level/kockaskript.h"
#include "level/props/PropSupport.h"
#include "platform/interaction/PickUp.h"

#include <glm/geometric.hpp>

namespace pb {

PB_REGISTER(Destructible);

void Destructible::reflect(TypeBuilder<Destructible>& t) {
    t.field("fracturedPrefab", &Destructible::fracturedPrefab)
        .field("kocka", &Destructible::kocka)
        .field("removeShards", &Destructible::removeShards)
        .field("breakSound", &Destructible::breakSound)
        .field("frac", &Destructible::frac)
        .field("Vaza", &Destructible::Vaza)
        .field("ukol", &Destructible::ukol)
        .field("rb", &Destructible::rb)
        .field("dir", &Destructible::dir)
        .field("trpaslik", &Destructible::trpaslik)
        .op("nacteni", &Destructible::nacteni)
        .op("Fracture", &Destructible::Fracture);
}

// The pet is looked up a second after creation, so that impacts while the level loads count for
// nothing.
void Destructible::awake() { invoke("nacteni", 1); }

void Destructible::nacteni() {
    if (singlePlay(engine()) && !kocka) kocka = playerPet(engine());
    rb = gameObject()->getComponent<Rigidbody>();
}

void Destructible::onTriggerEnter(Collider& other) {
    if (singlePlay(engine())) return;
    if (other.gameObject()->compareTag("Player")) kocka = other.gameObject()->getComponent<kockaskript>();
}

void Destructible::onCollisionEnter(const Collision& c) {
    const bool byPlayer = c.gameObject->compareTag("Player");
    if (!singlePlay(engine()) && byPlayer) kocka = c.gameObject->getComponent<kockaskript>();
    if (glm::length(c.relativeVelocity) > kBreakSpeed) {
        dir = c.relativeVelocity;
        Fracture();
    }
    // Fracture above has set `frac` if it broke the object, so this branch is left for gentle
    // touches, and for hard ones while `kocka` is null. A gentle touch does not set `dir`: if no
    // hard impact came before, it is zero and the pieces get no push.
    if (byPlayer && !frac && trpaslik) {
        frac = true;
        GameObject* pieces = spawnPieces();
        if (singlePlay(engine()) && kocka) kocka->odmena();
        shatter(pieces);
    }
}

void Destructible::Fracture() {
    // Without a pet this returns before `frac` is set, so a later impact can still break the
    // object.
    if (frac || !kocka) return;
    frac = true;
    if (singlePlay(engine())) {
        if (!ukol && !Vaza && levelKind(engine()) != LevelKind::Market) kocka->Food();
        kocka->odmena();
        if (Vaza) kocka->pridatVazy();
    } else {
        logLine("Fracture");
        rewardNetworkPet(kocka.get(), "odmena");
    }
    if (auto* pick = gameObject()->getComponent<PickUp>()) pick->setEnabled(false);
    // Switched off before the pieces spawn at the same spot, or they would start out overlapping
    // the object's own colliders.
    for (Collider* col : gameObject()->getComponents<Collider>()) col->setEnabled(false);
    hideMeshes(*gameObject());
    GameObject* pieces = spawnPieces();
    if (!breakSound.empty()) {
        const int clip = engine().random().range(0, static_cast<int32_t>(breakSound.size()) - 1);
        AudioSource::playClipAtPoint(engine(), breakSound[clip], transform().position());
    }
    shatter(pieces);
}

GameObject* Destructible::spawnPieces() {
    if (fracturedPrefab.empty()) return nullptr;
    return engine().scenes().instantiate(fracturedPrefab, nullptr, transform().position(), transform().rotation());
}

void Destructible::shatter(GameObject* pieces) {
    const Vec3 at = transform().position();
    if (pieces) {
        // Every piece is pushed back along the impact; once they have flown, they stop colliding
        // and come to rest, and later disappear.
        std::vector<GameObject*> todo{pieces};
        // Bodies and colliders may sit at any depth, so the whole tree is walked. The delays all
        // count from the break: with `removeShards` at 30, bodies and colliders go after 3 seconds
        // and the pieces after 30.
        while (!todo.empty()) {
            GameObject* g = todo.back();
            todo.pop_back();
            for (Rigidbody* body : g->getComponents<Rigidbody>()) {
                body->addForceAtPosition(-dir, at, ForceMode::Impulse);
                engine().destroy(body, kPiecesSettle);
            }
            for (Collider* col : g->getComponents<Collider>()) engine().destroy(col, kPiecesSettle);
            for (Transform* child : g->transform().children()) todo.push_back(&child->gameObject());
        }
        engine().destroy(pieces, removeShards);
    }
    engine().destroy(gameObject());
}

}  // namespace pb
