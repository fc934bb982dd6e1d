#pragma once
// An object that scores once when it hits something: a falling ornament, an office monitor, a
// television (which also swaps to its broken model and makes the crowd react).
#include "engine/core/Component.h"

namespace pb {

class Rigidbody;
class kockaskript;

class Spadnutinazem : public Component {
    PB_COMPONENT(Spadnutinazem)
public:
    Ref<kockaskript> kocka;
    Ref<Rigidbody> rb;
    Vec3 dir{0};
    bool tv = false;    // it is a television
    bool done = false;  // its monitor was counted

    static constexpr float kHitSpeed = 2;     // impacts up to this speed do nothing
    static constexpr float kSearchEvery = 3;  // online: the local pet is looked for every 0..3 s

    static void reflect(TypeBuilder<Spadnutinazem>& t);

    void awake() override;
    void onCollisionEnter(const Collision& c) override;

    void nacteni();
    // Online: takes the local player's pet once the room manager holds it, then stops looking.
    void najitHrace();

private:
    bool scored_ = false;  // the component goes at the end of the frame; one score until then
};

}  // namespace pb
