/*
 * Draws the owner's nickname above the pets of other players. At start the object takes the
 * nickname as its own name, which PlayerDamage on the same object passes on in its kill
 * notification. On each GUI pass the anchor point is projected through the camera shared by
 * FrameCamera, and tagRect turns the result into the label's place.
 */
#include "online/DrawPlayerName.h"

#include "engine/core/Engine.h"
#include "engine/gui/Gui.h"
#include "engine/render/Camera.h"
#include "online/FrameCamera.h"
#include "online/PlayerDamage.h"
#include "platform/rooms/NetworkView.h"

#include <algorithm>

namespace pb {

PB_REGISTER(DrawPlayerName);

void DrawPlayerName::reflect(TypeBuilder<DrawPlayerName>& t) {
    t.field("guiSKin", &DrawPlayerName::guiSKin).field("positionDisplay", &DrawPlayerName::positionDisplay);
}

namespace {

// The view may sit on the pet's parent, so the object itself is tried first and then the parents.
NetworkView* viewOf(const GameObject& o) {
    NetworkView* v = o.getComponent<NetworkView>();
    return v ? v : o.getComponentInParent<NetworkView>();
}

}  // namespace

void DrawPlayerName::awake() { Gui::of(engine()); }

void DrawPlayerName::start() {
    damage_ = gameObject()->getComponent<PlayerDamage>();
    if (!positionDisplay) positionDisplay = Ref<GameObject>(gameObject());
    if (const NetworkView* v = viewOf(*gameObject()); v && !v->ownerNickname().empty())
        gameObject()->setName(v->ownerNickname());
    // Without a skin a default style and an empty font name are used, so the label can still be
    // drawn.
    const GuiStyle label = guiSKin ? guiSKin->style("Label") : GuiStyle{};
    hpStyle.font = guiSKin ? guiSKin->font : std::string();
    hpStyle.fontSize = label.fontSize;
    hpStyle.textColor = Color{1, 1, 1, 1};
    hpStyle.alignment = TextAlign::MiddleCenter;
}

// The lift is 3 pixels per unit of depth, capped at 50. For screen (400, 300) and depth 10 the box
// starts at x 300 and y 300 - 5 - 30 = 265; beyond a depth of about 16.7 it rises no further.
std::optional<Rect> DrawPlayerName::tagRect(Vec2 screen, float depth) {
    if (depth <= 0) return std::nullopt;
    return Rect{screen.x - 100, screen.y - 5 - std::min(3 * depth, 50.0f), 200, 30};
}

void DrawPlayerName::onGUI() {
    const NetworkView* v = viewOf(*gameObject());
    if (!v || v->isMine()) return;
    const Camera* cam = FrameCamera::of(engine());
    if (!cam) return;
    const Vec3 at = positionDisplay ? positionDisplay->transform().position() : transform().position();
    const Transform& ct = cam->transform();
    // Depth is measured along the camera's forward axis, not as straight distance, so it turns
    // negative behind the camera and tagRect can reject it.
    const float depth = glm::dot(at - ct.position(), ct.forward());
    const std::optional<Vec2> screen = cam->worldToScreen(at);
    if (!screen) return;
    const std::optional<Rect> r = tagRect(*screen, depth);
    if (!r) return;
    Gui& gui = Gui::of(engine());
    gui.setSkin(guiSKin.get());
    gui.setDepth(2);
    gui.setColor(Color{0.1f, 0.9f, 0.5f, 1});
    gui.label(*r, v->ownerNickname(), &hpStyle);
}

}  // namespace pb
