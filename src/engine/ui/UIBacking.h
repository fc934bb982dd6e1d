#pragma once
// A backing that fits what it backs: each frame the sprite on its object ends `padding` below the
// lowest shown label under the objects it covers (the object's own parent when none are named),
// so a panel behind a list of rows is as tall as the rows that show, and none is drawn while no
// row shows. Its top and width stay.
#include <vector>
#include "engine/core/Component.h"

namespace pb {

class UIBacking : public Component {
    PB_COMPONENT(UIBacking)
public:
    std::vector<Ref<GameObject>> covers;
    float padding = 12;

    static void reflect(TypeBuilder<UIBacking>& t);

    void lateUpdate() override;
    // Fits the sprite now; false when there is no sprite, or no shown label to fit it to (the
    // sprite is then left with no height).
    bool fit();
};

}  // namespace pb
