#pragma once
// The stars on a level button, from the saved best of its level: the button object is named
// with its level number, so its key is "level" + name. Shown once, when the button first starts;
// the first-run mark 4 shows none.
#include "engine/core/Component.h"

#include <vector>

namespace pb {

class skriptnahvezdy : public Component {
    PB_COMPONENT(skriptnahvezdy)
public:
    std::vector<Ref<GameObject>> hvezdy;
    static void reflect(TypeBuilder<skriptnahvezdy>& t);
    void start() override;
};

}  // namespace pb
