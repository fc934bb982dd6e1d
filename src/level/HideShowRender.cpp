/*
 * Turns the pet's trigger events into viewer counts that switch groups of renderers. The first
 * collider in and the last one out go through showGroups(), which passes +1 or -1 to seenBy() here
 * and on each neighbour. Renderers are touched only when a count moves between zero and above, and
 * once in start(). Each +1 needs its matching -1, so neighbours should not change while the pet is
 * inside.
 */
#include "level/HideShowRender.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace pb {

PB_REGISTER(HideShowRender);

namespace {

void collect(GameObject& g, std::vector<Ref<Renderer>>& out) {
    for (Renderer* r : g.getComponents<Renderer>()) out.emplace_back(r);
    for (Transform* child : g.transform().children()) collect(child->gameObject(), out);
}

}  // namespace

void HideShowRender::reflect(TypeBuilder<HideShowRender>& t) {
    t.field("RendererOBject", &HideShowRender::RendererOBject)
        .field("renderers", &HideShowRender::renderers)
        .field("Enter", &HideShowRender::Enter)
        .field("neighbours", &HideShowRender::neighbours);
}

void HideShowRender::start() {
    renderers.clear();
    if (RendererOBject) collect(*RendererOBject, renderers);
    else logf("HideShowRender {}: no RendererOBject; it shows and hides nothing", gameObject()->path());
    apply();
}

void HideShowRender::apply() {
    const bool on = shown();
    for (const Ref<Renderer>& r : renderers)
        if (r) r->setEnabled(on);
}

void HideShowRender::seenBy(int delta) {
    const bool was = shown();
    viewers_ = std::max(0, viewers_ + delta);
    // Before start() only the count changes; start() collects the renderers and then applies it.
    if (shown() != was && started()) apply();
}

void HideShowRender::showGroups(int delta) {
    seenBy(delta);
    for (const Ref<GameObject>& n : neighbours) {
        if (!n) continue;
        auto* room = n->getComponent<HideShowRender>();
        // A room that lists itself is skipped, as it was already counted above.
        if (room && room != this) room->seenBy(delta);
    }
}

void HideShowRender::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("Player")) return;
    if (inside_++ > 0) return;
    Enter = true;
    showGroups(+1);
}

void HideShowRender::onTriggerExit(Collider& other) {
    if (!other.gameObject()->compareTag("Player") || inside_ == 0) return;
    if (--inside_ > 0) return;
    Enter = false;
    showGroups(-1);
}

// A volume switched off with the pet inside stops showing what it showed.
void HideShowRender::onDisable() {
    if (inside_ == 0) return;
    // With the count cleared, an exit arriving later returns early and cannot take the viewers
    // away twice.
    inside_ = 0;
    Enter = false;
    showGroups(-1);
}

}  // namespace pb
