#pragma once
// Plays a clip through its object's AudioSource when the object hits something hard enough: the
// sandbox's crate clacks as it lands. Louder for harder hits, full volume from `fullSpeed`.
#include "engine/core/Component.h"

#include <string>

namespace pb {

class ImpactSound : public Component {
    PB_COMPONENT(ImpactSound)
public:
    std::string clip = "clack";
    float minSpeed = 0.5f;   // m/s; softer contacts are silent
    float fullSpeed = 5.0f;  // m/s

    static void reflect(TypeBuilder<ImpactSound>& t);
    void onCollisionEnter(const Collision& c) override;
};

}  // namespace pb
