#pragma once
// Deactivates its object four seconds after it becomes active (a short-lived effect or popup).
#include "engine/core/Component.h"

namespace pb {

class HideAfterActive : public Component {
    PB_COMPONENT(HideAfterActive)
public:
    static constexpr double kShown = 4;

    static void reflect(TypeBuilder<HideAfterActive>& t);
    void onEnable() override;
    void onDisable() override;
    void hide();
};

}  // namespace pb
