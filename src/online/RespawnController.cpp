/*
 * Throws an object back to a random height and place when it starts and whenever it hits one
 * chosen collider; a second, unrelated component switches its object off when the single-play
 * preference is 0.
 */
#include "online/RespawnController.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/prefs/PrefStore.h"
#include "shell/SavedState.h"

namespace pb {

PB_REGISTER(RespawnController);
PB_REGISTER(PokudMp);

void RespawnController::reflect(TypeBuilder<RespawnController>& t) {
    t.field("StartingMinHeight", &RespawnController::StartingMinHeight)
        .field("StartingMaxHeight", &RespawnController::StartingMaxHeight)
        .field("StartingRange", &RespawnController::StartingRange)
        .field("RespawnCollider", &RespawnController::RespawnCollider)
        .op("respawn", &RespawnController::respawn);
}

void RespawnController::start() { respawn(); }

void RespawnController::onCollisionEnter(const Collision& c) {
    if (RespawnCollider && c.collider == RespawnCollider.get()) respawn();
}

void RespawnController::respawn() {
    auto& r = engine().random();
    const Rect& a = StartingRange;
    // The rectangle lies flat: its y and height span world z. The defaults -5, -5, 10, 10 give x
    // and z from -5 to 5.
    transform().setPosition(
        Vec3(r.range(a.x, a.x + a.width), r.range(StartingMinHeight, StartingMaxHeight), r.range(a.y, a.y + a.height)));
}

void PokudMp::start() {
    if (engine().prefs().getInt(keys::single) == 0) gameObject()->setActive(false);
}

}  // namespace pb
