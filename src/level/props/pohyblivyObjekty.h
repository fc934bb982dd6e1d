#pragma once
// A light object that the pet nudges when it bumps into it.
#include "engine/core/Component.h"

namespace pb {

class pohyblivyObjekty : public Component {
    PB_COMPONENT(pohyblivyObjekty)
public:
    static constexpr Vec3 kPush{1, 1, 1};  // newtons, over one step

    static void reflect(TypeBuilder<pohyblivyObjekty>&) {}
    void onCollisionEnter(const Collision& c) override;
};

}  // namespace pb
