/*
 * Holds a label's text and runs its pulse on pulseTime_, which play() sets to 0, update() advances
 * and scale() reads.
 */
#include "engine/ui/UILabel.h"

#include "engine/core/Engine.h"

#include <cmath>
#include <numbers>

namespace pb {

PB_REGISTER(UILabel);

void UILabel::reflect(TypeBuilder<UILabel>& t) {
    t.base<UIWidget>()
        .field("text", &UILabel::text)
        .field("font", &UILabel::font)
        .field("fontSize", &UILabel::fontSize)
        .field("color", &UILabel::color)
        .field("pulse", &UILabel::pulse)
        .field("pulseSpeed", &UILabel::pulseSpeed)
        .field("pulseScale", &UILabel::pulseScale)
        .op("setText", &UILabel::setText)
        .op("play", &UILabel::play)
        .op("stop", &UILabel::stop);
}

void UILabel::play() {
    // At speed 0 the pulse would never end.
    if (pulse && pulseSpeed > 0) pulseTime_ = 0;
}

void UILabel::stop() { pulseTime_ = -1; }

void UILabel::update() {
    if (pulseTime_ < 0) return;
    // Speed 2 finishes a pulse in half a second.
    pulseTime_ += static_cast<float>(engine().time().deltaTime) * pulseSpeed;
    if (pulseTime_ >= 1) pulseTime_ = -1;
}

float UILabel::scale() const {
    if (pulseTime_ < 0) return 1;
    // Half a sine wave: with pulseScale 1.25 the scale goes from 1 to 1.25 at time 0.5 and back.
    return 1 + (pulseScale - 1) * std::sin(std::numbers::pi_v<float> * pulseTime_);
}

}  // namespace pb
