/*
 * Puts one entry of `mats` on the object's renderer: two operations have a fixed position, the
 * third takes it from `index`. All go through one bounds check, so with two materials an `index`
 * of 2 or -1 leaves the renderer alone.
 */
#include "level/props/MaterialChange.h"

#include "engine/render/Renderer.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(MaterialChange);

void MaterialChange::reflect(TypeBuilder<MaterialChange>& t) {
    t.field("mats", &MaterialChange::mats)
        .field("index", &MaterialChange::index)
        .op("custom", &MaterialChange::custom)
        .op("unlit", &MaterialChange::unlit)
        .op("start", &MaterialChange::startMaterial);
}

void MaterialChange::custom() { use(0); }
void MaterialChange::unlit() { use(1); }
void MaterialChange::startMaterial() { use(index); }

// An index outside `mats` changes nothing.
void MaterialChange::use(int i) {
    auto* r = gameObject()->getComponent<Renderer>();
    if (r && i >= 0 && i < static_cast<int>(mats.size())) applyMaterial(*r, mats[i]);
}

}  // namespace pb
