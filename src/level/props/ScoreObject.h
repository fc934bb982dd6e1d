#pragma once
// A loose object that rewards the pet whenever it takes a hard knock.
#include "engine/core/Component.h"

namespace pb {

class ScoreObject : public Component {
    PB_COMPONENT(ScoreObject)
public:
    Vec3 dir{0};

    static constexpr float kHitSpeed = 3.5f;

    static void reflect(TypeBuilder<ScoreObject>& t);
    void onCollisionEnter(const Collision& c) override;
};

}  // namespace pb
