#pragma once
// A rectangle in pixels of the 1280 x 720 reference screen, y downwards from the top left: what
// widgets are laid out in and what GUI calls take. Scene files write it as [x, y, width, height].
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace pb {

inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;

struct Rect {
    PB_STRUCT(Rect)
    float x = 0, y = 0, width = 0, height = 0;

    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    bool operator==(const Rect&) const = default;

    static void reflect(StructBuilder<Rect>& s) {
        s.member("x", &Rect::x).member("y", &Rect::y).member("width", &Rect::width).member("height", &Rect::height);
    }
};

}  // namespace pb
