#pragma once
// Draws the engine's Overlays above the widgets and the GUI passes: the full-screen panel with
// its countdown and close button, the labelled boxes, and every active UIOverlay's dim panel
// with its text and a spinner. The close button is live from the start; its press runs the
// panel's close action.
#include "front/Canvas.h"
#include "front/Fonts.h"

namespace pb {
class Engine;
}

namespace pb::front {

class OverlayPainter {
public:
    OverlayPainter(Engine& engine, const Fonts& fonts);
    ~OverlayPainter();
    OverlayPainter(const OverlayPainter&) = delete;
    OverlayPainter& operator=(const OverlayPainter&) = delete;

    // Inside an ImGui frame. True when something covered the whole screen, so presses are not
    // the game's.
    bool paint(const Canvas& canvas);

    // Where the panel's close button sits on the reference screen.
    static Rect closeButton();

private:
    Engine& engine_;
    const Fonts& fonts_;
};

}  // namespace pb::front
