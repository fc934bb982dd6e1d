/*
 * Places a label at a projected screen point, then raises and fades it frame by frame until its
 * age reaches its life and the whole object is destroyed. The label and the component share one
 * object, which is how update finds the label again.
 */
#include "level/RisingPoints.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"

#include <algorithm>
#include <string>

namespace pb {

PB_REGISTER(RisingPoints);

namespace {

constexpr float kWidth = 180, kHeight = 56;
constexpr int kFontSize = 44;
constexpr Color kPale{1, 0.96f, 0.6f, 1};  // reads over the gold fur and over pale walls

}  // namespace

void RisingPoints::reflect(TypeBuilder<RisingPoints>& t) {
    t.field("riseSpeed", &RisingPoints::riseSpeed).field("life", &RisingPoints::life);
}

GameObject* RisingPoints::spawn(Engine& engine, const Camera& camera, const Vec3& world, int points,
                                GameObject* parent) {
    const std::optional<Vec2> at = camera.worldToScreen(world);
    if (!at) return nullptr;
    GameObject* g = engine.createObject("Points", parent);
    auto* label = g->addComponent<UILabel>();
    label->text = "+" + std::to_string(points);
    label->fontSize = kFontSize;
    label->color = kPale;
    label->font = "bold";
    label->pulse = false;
    // Half the size comes off each coordinate to centre the label: a point at 400, 300 gives a
    // rect starting at 310, 272.
    label->rect = Rect{at->x - kWidth / 2, at->y - kHeight / 2, kWidth, kHeight};
    g->addComponent<RisingPoints>();
    return g;
}

void RisingPoints::update() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    age_ += dt;
    if (auto* label = gameObject()->getComponent<UILabel>()) {
        label->rect.y -= riseSpeed * dt;
        // With a life of 1.5 s the alpha is held at 1 until 0.75 s, is 0.5 at 1.125 s and reaches
        // 0 at 1.5 s.
        label->color.a = std::clamp(2 * (1 - age_ / life), 0.0f, 1.0f);  // fades in its second half
    }
    if (age_ >= life) engine().destroy(gameObject());
}

}  // namespace pb
