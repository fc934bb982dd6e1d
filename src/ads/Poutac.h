#pragma once
// The menu's promo banner: one promo picture at a time, the next every 6 s, none on every third
// visit; a tapped promo opens its app's store page and is never shown again. The bookkeeping is
// saved ("FirstStart1", "poutac", "index", "indexNahoda", "vypnout" + i).
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace pb {

class Poutac : public Component {
    PB_COMPONENT(Poutac)
public:
    std::vector<Ref<GameObject>> poutac;  // the promos; a used one is blanked for the object's life
    std::vector<std::string> ID_hry;      // each promo's store identifier; else the setting promo.ids
    int Index = 0;
    int Index2 = 0;
    int PocetPoutacu = 0;
    int PoutacIndex = 0;
    bool amazon = false;
    bool reset = false;
    int cislo = 0;

    static void reflect(TypeBuilder<Poutac>& t);
    void awake() override;
    void update() override;

    void Odkliknuto();
    void NextReklama();
    void invisible();
    void ShowAd();
    void Kontrola();
    void poutacRandom();

private:
    bool allDisabled();  // counts into cislo
    void blankDisabled();
    bool shown(int i) const;
};

}  // namespace pb
