#pragma once
// The main screen's exit confirmation, the switch to pet selection and two store links.
#include "engine/core/Component.h"

namespace pb {

class MainPanel : public Component {
    PB_COMPONENT(MainPanel)
public:
    Ref<GameObject> Selection, mainMenu, exit;

    static void reflect(TypeBuilder<MainPanel>& t);
    void exitGames();
    void No();
    void yes();
    void Dog_Select();
    void RateUs();
    void MoreGames();
};

}  // namespace pb
