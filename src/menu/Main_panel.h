#pragma once
// The shop's panel switcher in the menu: one of seven panels shown at a time, store links, quit
// and ad buttons.
#include "engine/core/Component.h"

#include <string>

namespace pb {

class Main_panel : public Component {
    PB_COMPONENT(Main_panel)
public:
    Ref<GameObject> HATTSELECT, Ds, MainScreen, DHS, DogGlass, dogCollars, dogPendants;

    static void reflect(TypeBuilder<Main_panel>& t);
    void home() { only(MainScreen); }
    void back() { only(MainScreen); }
    void hatt() { only(HATTSELECT); }
    void DogHouse() { only(DHS); }
    void DogGlasses() { only(DogGlass); }
    void DogCollars() { only(dogCollars); }
    void DogPendants();
    void Rate_Us();
    void More_Games();
    void rewardCash(const std::string&) {}
    void Yes();
    void ADS();
    void ExitADS();
    void showMed();
    void HideMed();

private:
    void only(const Ref<GameObject>& shown);
};

}  // namespace pb
