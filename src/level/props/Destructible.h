#pragma once
// A breakable object (a vase, an ornament, a garden gnome). A hard impact breaks it: the pet is
// rewarded, the object vanishes and its pieces fly apart in its place.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace pb {

class Rigidbody;
class kockaskript;

class Destructible : public Component {
    PB_COMPONENT(Destructible)
public:
    std::string fracturedPrefab;  // the broken pieces spawned in its place
    Ref<kockaskript> kocka;       // the pet to reward
    float removeShards = 30;      // seconds until the pieces disappear
    std::vector<std::string> breakSound;
    bool frac = false;  // already broken
    bool Vaza = false;  // counts as a vase
    bool ukol = false;  // already counted as food through its "meal" trigger
    Ref<Rigidbody> rb;
    Vec3 dir{0};            // the last hard impact's relative velocity
    bool trpaslik = false;  // a garden gnome: breaks on any touch by the pet

    static constexpr float kBreakSpeed = 3;     // impacts faster than this break it
    static constexpr double kPiecesSettle = 3;  // seconds until the pieces stop colliding

    static void reflect(TypeBuilder<Destructible>& t);

    void awake() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;

    void nacteni();
    void Fracture();

private:
    // The pieces, where the object stands; null without a prefab.
    GameObject* spawnPieces();
    // Throws the pieces apart and schedules their end and the object's.
    void shatter(GameObject* pieces);
};

}  // namespace pb
