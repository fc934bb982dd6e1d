#pragma once
// A room's visibility: the renderers under `RendererOBject` draw only while the pet is in a volume
// that shows them. A volume shows its own group and the groups of the rooms it lists in
// `neighbours` (rooms seen through its doorways), so that walking from room to room never shows
// the pet a void. Each group counts the volumes holding the pet that show it, and draws while the
// count is above zero: the order in which one room's exit and the next one's entry arrive does
// not matter.
//
// Renderers are switched by their component's enabled flag, which leaves a renderer's own
// `enabled` field (a broken vase hidden by its prop) as its prop left it.
#include "engine/core/Component.h"

#include <vector>

namespace pb {

class Renderer;

class HideShowRender : public Component {
    PB_COMPONENT(HideShowRender)
public:
    Ref<GameObject> RendererOBject;           // the group: every renderer under it
    std::vector<Ref<Renderer>> renderers;     // collected at start
    bool Enter = false;                       // the pet is in this volume
    std::vector<Ref<GameObject>> neighbours;  // rooms (with their own HideShowRender) this one shows too

    static void reflect(TypeBuilder<HideShowRender>& t);
    void start() override;
    void onDisable() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // The volumes holding the pet that show this group.
    int viewers() const { return viewers_; }
    bool shown() const { return viewers_ > 0; }

private:
    void seenBy(int delta);  // a volume showing this group gained or lost the pet
    void showGroups(int delta);
    void apply();

    int inside_ = 0;   // the pet's colliders in this volume
    int viewers_ = 0;  // volumes holding the pet that show this group
};

}  // namespace pb
