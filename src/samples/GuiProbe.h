#pragma once
// A debugging component: one GUI button captioned "Probe"; a click logs "probe clicked". Lets
// scripts and tests see a GUI pass at work without any game code.
#include "engine/core/Component.h"
#include "engine/gui/Rect.h"

namespace pb {

class GuiProbe : public Component {
    PB_COMPONENT(GuiProbe)
public:
    Rect rect{10, 10, 120, 30};
    int clicks = 0;

    static void reflect(TypeBuilder<GuiProbe>& t);

    void awake() override;
    void onGUI() override;
};

}  // namespace pb
