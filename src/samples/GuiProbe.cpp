/*
 * Shows one button during GUI passes and counts its clicks in a reflected field, next to the
 * reflected rectangle that places it.
 */
#include "samples/GuiProbe.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/Gui.h"

namespace pb {

PB_REGISTER(GuiProbe);

void GuiProbe::reflect(TypeBuilder<GuiProbe>& t) {
    t.field("rect", &GuiProbe::rect).field("clicks", &GuiProbe::clicks);
}

void GuiProbe::awake() { Gui::of(engine()); }

void GuiProbe::onGUI() {
    if (Gui::of(engine()).button(rect, "Probe")) {
        ++clicks;
        logLine("probe clicked");
    }
}

}  // namespace pb
