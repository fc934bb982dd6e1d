#pragma once
// Draws the frame's GUI pass with Dear ImGui and makes it answer: the pass the recorder kept is
// replayed as ImGui windows, groups, buttons and text fields, scaled from the reference screen
// into the window. A button pressed or a text edited in ImGui goes back to the recorder as a
// click or a typed text, which the next pass receives, as a script's would.
#include "front/Canvas.h"
#include "front/Fonts.h"

namespace pb {
class Engine;
class GuiRecorder;
}

namespace pb::front {

class GuiPainter {
public:
    GuiPainter(Engine& engine, const Fonts& fonts);

    // Inside an ImGui frame, after the GUI pass of the engine frame.
    void paint(const Canvas& canvas);
    // After paint(): whether the pointer is over one of the pass's controls or windows.
    bool hasPointer() const;

private:
    Engine& engine_;
    GuiRecorder& recorder_;
    const Fonts& fonts_;
};

}  // namespace pb::front
