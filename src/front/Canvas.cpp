/*
 * Fits the reference screen into a window and maps rectangles onto it.
 */
#include "front/Canvas.h"

#include <algorithm>

namespace pb::front {

Canvas Canvas::fit(float windowWidth, float windowHeight) {
    Canvas c;
    if (windowWidth <= 0 || windowHeight <= 0) return c;
    // The smaller ratio wins, so nothing is cut off: 1920 x 1200 gives scale 1.5 and offset (0,
    // 60).
    c.scale = std::min(windowWidth / kReferenceWidth, windowHeight / kReferenceHeight);
    c.offset = {(windowWidth - kReferenceWidth * c.scale) / 2, (windowHeight - kReferenceHeight * c.scale) / 2};
    return c;
}

Rect Canvas::toWindow(const Rect& r) const {
    Vec2 p = toWindow(Vec2(r.x, r.y));
    return {p.x, p.y, r.width * scale, r.height * scale};
}

}  // namespace pb::front
