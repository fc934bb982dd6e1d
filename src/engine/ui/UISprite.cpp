/*
 * Reflects an image's fields and keeps fills set through its setter in range.
 */
#include "engine/ui/UISprite.h"

#include <algorithm>

namespace pb {

PB_REGISTER(UISprite);

void UISprite::reflect(TypeBuilder<UISprite>& t) {
    t.base<UIWidget>()
        .field("sprite", &UISprite::sprite)
        .field("fillAmount", &UISprite::fillAmount)
        .field("color", &UISprite::color)
        .op("setSprite", &UISprite::setSprite)
        .op("setFillAmount", &UISprite::setFillAmount);
}

// A fill of 1.4 becomes 1; writing the field directly skips this clamp.
void UISprite::setFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }

}  // namespace pb
