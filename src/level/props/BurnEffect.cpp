/*
 * A candle's touch starts a timer, and when it ends the object's renderer takes the burnt
 * material; without a renderer or a material name nothing changes.
 */
#include "level/props/BurnEffect.h"

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(BurnEffect);

void BurnEffect::reflect(TypeBuilder<BurnEffect>& t) {
    t.field("burnMat", &BurnEffect::burnMat).op("burn", &BurnEffect::burn);
}

void BurnEffect::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag("svicka")) invoke("burn", kDelay);
}

void BurnEffect::burn() {
    if (auto* r = gameObject()->getComponent<Renderer>(); r && !burnMat.empty()) applyMaterial(*r, burnMat);
}

}  // namespace pb
