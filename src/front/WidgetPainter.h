#pragma once
// Draws the widgets (labels, sprites, buttons, sliders, toggles, the joystick and the jump button)
// at their rectangles on the reference screen, scaled into the window, with Dear ImGui's
// background draw list, under the GUI passes. Sprites show <data>/sprites/NAME.png when there is
// one, else a generated shape: a five-pointed star for names with "star" (dim when the name
// also says "empty"), a disc for names with "circle", "round", "dot" or "ball" in them, a rounded
// panel for any other. A ring slider is drawn as an arc round its centre; a pulsing label glows.
#include "front/Canvas.h"
#include "front/Fonts.h"

#include <map>
#include <string>

struct ImDrawList;

namespace pb {
class Engine;
}

namespace pb::front {

class WidgetPainter {
public:
    WidgetPainter(Engine& engine, const Fonts& fonts) : engine_(engine), fonts_(fonts) {}
    ~WidgetPainter();
    WidgetPainter(const WidgetPainter&) = delete;
    WidgetPainter& operator=(const WidgetPainter&) = delete;

    // Inside an ImGui frame.
    void paint(const Canvas& canvas);
    int drawnLastFrame() const { return drawn_; }

private:
    struct Sprite {
        unsigned texture = 0;  // 0: no image, a generated shape
        int width = 0, height = 0;
    };
    const Sprite& sprite(const std::string& name);

    Engine& engine_;
    const Fonts& fonts_;
    std::map<std::string, Sprite, std::less<>> sprites_;
    int drawn_ = 0;
};

}  // namespace pb::front
