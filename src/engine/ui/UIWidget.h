#pragma once
// Base of the widgets: a rectangle on the 1280 x 720 reference screen, placed relative to an
// anchor (a corner, an edge's middle or the centre), so that a renderer and pointer hits agree.
#include "engine/core/Component.h"
#include "engine/gui/Rect.h"

namespace pb {

enum class UIAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UIWidget : public Component {
    PB_COMPONENT(UIWidget)
public:
    // x and y are the offset of the top-left corner from the anchor point.
    Rect rect;
    UIAnchor anchor = UIAnchor::TopLeft;

    static void reflect(TypeBuilder<UIWidget>& t);

    // The rectangle in screen pixels, from the top left.
    Rect screenRect() const;
    // A press of the pointer's first button inside the rectangle this frame.
    bool pointerPressedHere() const;
};

}  // namespace pb
