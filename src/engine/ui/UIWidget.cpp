/*
 * Places a widget on the reference screen and tells whether the pointer was pressed on it, which
 * the pointer-driven widgets build on.
 */
#include "engine/ui/UIWidget.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace pb {

PB_REGISTER(UIWidget);
PB_ENUM(UIAnchor, {{"TopLeft", UIAnchor::TopLeft},
                   {"Top", UIAnchor::Top},
                   {"TopRight", UIAnchor::TopRight},
                   {"Left", UIAnchor::Left},
                   {"Center", UIAnchor::Center},
                   {"Right", UIAnchor::Right},
                   {"BottomLeft", UIAnchor::BottomLeft},
                   {"Bottom", UIAnchor::Bottom},
                   {"BottomRight", UIAnchor::BottomRight}});

void UIWidget::reflect(TypeBuilder<UIWidget>& t) {
    t.field("rect", &UIWidget::rect).field("anchor", &UIWidget::anchor);
}

Rect UIWidget::screenRect() const {
    int a = static_cast<int>(anchor);
    // The anchor's number is read as a cell in a 3 by 3 grid, so the enum's order matters: 5 gives
    // column 2 and row 1, hence fx 1 and fy 0.5, the middle of the right edge. The rectangle's x
    // and y are offsets from that point to its top left corner.
    float fx = static_cast<float>(a % 3) / 2, fy = static_cast<float>(a / 3) / 2;
    return {rect.x + fx * kReferenceWidth, rect.y + fy * kReferenceHeight, rect.width, rect.height};
}

bool UIWidget::pointerPressedHere() const {
    // Only a fed input exists; without one nothing was ever pressed.
    const Input* in = engine().findModule<Input>();
    return in && in->pointerPressed(0) && screenRect().contains(in->pointer());
}

}  // namespace pb
