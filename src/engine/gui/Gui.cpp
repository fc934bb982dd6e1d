/*
 * Keeps the current GUI pointer separately for each thread and hands out the engine's GuiRecorder
 * as its backend.
 */
#include "engine/gui/Gui.h"

#include "engine/core/Engine.h"
#include "engine/gui/GuiRecorder.h"

namespace pb {

namespace {
thread_local Gui* currentGui = nullptr;
}  // namespace

Gui* Gui::current() { return currentGui; }
void Gui::setCurrent(Gui* gui) { currentGui = gui; }

Gui& Gui::of(Engine& engine) { return engine.module<GuiRecorder>(); }

}  // namespace pb
