#pragma once
// Tints an image along a list of colours by a value: the slider's value / 100 when the object has
// a slider, else the image's fill amount. The image keeps its alpha.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UISprite.h"

#include <vector>

namespace pb {

class CanvasSliderColors : public Component {
    PB_COMPONENT(CanvasSliderColors)
public:
    Ref<UISprite> sprite;
    std::vector<Color> colors{{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};

    static void reflect(TypeBuilder<CanvasSliderColors>& t);
    void start() override { tint(); }
    void update() override { tint(); }

    // The colour for t, alpha left to the caller.
    static Color colorAt(const std::vector<Color>& colors, float t);

private:
    void tint();
};

}  // namespace pb
