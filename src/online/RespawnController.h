#pragma once
// Puts its object back at a random spot above a rectangle of the floor when it starts and each
// time it lands on the given collider.
#include "engine/core/Component.h"
#include "engine/gui/Rect.h"

namespace pb {

class Collider;

class RespawnController : public Component {
    PB_COMPONENT(RespawnController)
public:
    float StartingMinHeight = 20, StartingMaxHeight = 40;
    Rect StartingRange{-5, -5, 10, 10};
    Ref<Collider> RespawnCollider;

    static void reflect(TypeBuilder<RespawnController>& t);
    void start() override;
    void onCollisionEnter(const Collision& c) override;
    void respawn();
};

// Hides its object in an online room.
class PokudMp : public Component {
    PB_COMPONENT(PokudMp)
public:
    static void reflect(TypeBuilder<PokudMp>&) {}
    void start() override;
};

}  // namespace pb
