#pragma once
// A balloon on a string. Its object holds `skryt` (the balloon body), under which sit the
// balloon "Balonek" and its string "Provazek", both tagged "Balonek" for the pet's contacts.
// A touch on the balloon pops it, a touch on the string lets it fly away.
#include "engine/core/Component.h"

namespace pb {

class balonekBum : public Component {
    PB_COMPONENT(balonekBum)
public:
    Ref<GameObject> skryt;   // the balloon body
    Ref<GameObject> vybuch;  // the burst effect
    Ref<GameObject> spawn;   // not used
    bool leti = false;       // flying away

    static constexpr float kRiseSpeed = 1;  // metres per second while flying away
    static constexpr double kFlight = 10, kBackSingle = 120, kBackOnline = 35, kPoppedOnline = 25;

    static void reflect(TypeBuilder<balonekBum>& t);
    void update() override;

    void vybuchh();
    void uleti();
    void hide();
    void Unhide();

private:
    void stopAnimation();
};

}  // namespace pb
