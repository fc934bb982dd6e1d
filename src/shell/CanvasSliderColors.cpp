/*
 * Blends neighbouring colours of an evenly spaced list and writes the result to the sprite at
 * start and on each update, so a changed value shows without any event.
 */
#include "shell/CanvasSliderColors.h"

#include "engine/ui/UISlider.h"

#include <cmath>

namespace pb {

PB_REGISTER(CanvasSliderColors);

void CanvasSliderColors::reflect(TypeBuilder<CanvasSliderColors>& t) {
    t.field("sprite", &CanvasSliderColors::sprite).field("colors", &CanvasSliderColors::colors);
}

Color CanvasSliderColors::colorAt(const std::vector<Color>& colors, float t) {
    if (colors.empty()) return {};
    const float last = static_cast<float>(colors.size() - 1);
    float x = t * last;
    if (!(x > 0)) return colors.front();  // below 0, and NaN
    if (x >= last) return colors.back();
    // Three colours and t = 0.75 give x = 1.5, so whole is 1 and f is 0.5: halfway from the second
    // to the third. The returns above keep whole + 1 inside the list.
    float whole = std::floor(x), f = x - whole;
    const Color& a = colors[static_cast<size_t>(whole)];
    const Color& b = colors[static_cast<size_t>(whole) + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

void CanvasSliderColors::tint() {
    if (!sprite) return;
    UISlider* slider = gameObject()->getComponent<UISlider>();
    float t = slider ? slider->value / 100.0f : sprite->fillAmount;
    Color c = colorAt(colors, t);
    c.a = sprite->color.a;
    sprite->color = c;
}

}  // namespace pb
