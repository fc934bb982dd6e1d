/*
 * Stretches the sprite on its own object down to the lowest label found by walking the covered
 * objects and their children. An empty optional means that no label was found, which is kept apart
 * from a label whose bottom edge is at 0.
 */
#include "engine/ui/UIBacking.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

#include <algorithm>
#include <optional>

namespace pb {

PB_REGISTER(UIBacking);

void UIBacking::reflect(TypeBuilder<UIBacking>& t) {
    t.field("covers", &UIBacking::covers).field("padding", &UIBacking::padding).op("fit", &UIBacking::fit);
}

namespace {

// The lowest bottom edge of a shown label with text at or under `o`.
void lowestLabel(const GameObject& o, std::optional<float>& bottom) {
    // An inactive object ends the walk for everything below it.
    if (!o.activeInHierarchy()) return;
    for (const UILabel* l : o.getComponents<UILabel>()) {
        if (!l->enabled() || l->text.empty()) continue;
        const Rect r = l->screenRect();
        bottom = std::max(bottom.value_or(r.y + r.height), r.y + r.height);
    }
    for (const Transform* c : o.transform().children()) lowestLabel(c->gameObject(), bottom);
}

}  // namespace

void UIBacking::lateUpdate() { fit(); }

bool UIBacking::fit() {
    UISprite* sprite = gameObject()->getComponent<UISprite>();
    if (!sprite) return false;
    std::optional<float> bottom;
    if (covers.empty()) {
        if (const GameObject* parent = gameObject()->parent()) lowestLabel(*parent, bottom);
    } else {
        // A list whose references are all gone does not fall back to the parent; it ends with no
        // height.
        for (const Ref<GameObject>& o : covers)
            if (o) lowestLabel(*o, bottom);
    }
    if (!bottom) {
        sprite->rect.height = 0;  // nothing to back: no empty panel
        return false;
    }
    // A label ending at 300, padding 12 and a sprite top of 100 give a height of 212.
    sprite->rect.height = std::max(0.0f, *bottom + padding - sprite->screenRect().y);
    return true;
}

}  // namespace pb
