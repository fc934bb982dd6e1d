#pragma once
// A coin of the Christmas money run: the pet takes it on touch for the Christmas reward, and it
// comes back after `respawn` seconds (0: never), so the yard stays worth running round.
#include "engine/core/Component.h"

namespace pb {

class kockaskript;

class Mince : public Component {
    PB_COMPONENT(Mince)
public:
    Ref<kockaskript> kocka;  // the pet; the "Player" pet when unset
    Ref<GameObject> telo;    // what is drawn; hidden while the coin is taken
    float respawn = 20;      // seconds until a taken coin is back
    bool sebrana = false;    // taken

    static void reflect(TypeBuilder<Mince>& t);
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void vratit();  // the coin is back
};

}  // namespace pb
