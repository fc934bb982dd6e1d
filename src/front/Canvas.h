#pragma once
// The reference screen (1280 x 720) fitted into the window: scaled evenly and centred, so that
// widgets keep their shape and the pointer lands where they are drawn.
#include "engine/core/Math.h"
#include "engine/gui/Rect.h"

namespace pb::front {

struct Canvas {
    float scale = 1;
    Vec2 offset{0};

    static Canvas fit(float windowWidth, float windowHeight);
    Vec2 toReference(Vec2 window) const { return (window - offset) / scale; }
    Vec2 toWindow(Vec2 reference) const { return reference * scale + offset; }
    Rect toWindow(const Rect& r) const;
};

}  // namespace pb::front
