#pragma once
// A soft round shadow under a character, so that a jump reads as a jump from any camera and at
// any quality (shadow maps or none): every frame the object it sits on (a flat disc) is laid on
// the first solid surface below `target`, and it shrinks as the target rises above it. With no
// ground within `reach` it hides, with the discs below it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pb {

class BlobShadow : public Component {
    PB_COMPONENT(BlobShadow)
public:
    Ref<GameObject> target;   // the character; none: the parent
    float start = 0.04f;      // how far above the target's origin (its feet) the ground is looked for
    float reach = 8;          // how far down
    float lift = 0.012f;      // how far above the ground the disc lies (over a rug, say)
    float fadeHeight = 1.2f;  // the height above the ground at which the disc is smallest
    float smallest = 0.5f;    // its size there, a fraction of its full size

    static void reflect(TypeBuilder<BlobShadow>& t);

    void awake() override;
    void lateUpdate() override;
    // Lays the disc now; false when there is no ground under the target.
    bool place();
    // The target's height above the ground at the last place(); negative when none was found.
    float height() const { return height_; }

private:
    Vec3 fullScale_{1};
    float height_ = -1;
};

}  // namespace pb
