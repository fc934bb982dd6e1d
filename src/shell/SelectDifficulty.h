#pragma once
// Three toggles of which one is on; nothing reads the difficulty.
#include "engine/core/Component.h"
#include "engine/ui/UIToggle.h"

namespace pb {

class SelectDifficulty : public Component {
    PB_COMPONENT(SelectDifficulty)
public:
    Ref<UIToggle> easy, med, hard;
    static void reflect(TypeBuilder<SelectDifficulty>& t);
    void SelectEasy() { select(easy); }
    void SelectMed() { select(med); }
    void SelectHard() { select(hard); }

private:
    void select(const Ref<UIToggle>& on);
};

}  // namespace pb
