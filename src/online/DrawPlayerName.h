#pragma once
// The owner's nickname over every other player's pet, rising with its distance from the camera;
// never over one's own pet and never for a pet behind the camera.
#include "engine/core/Component.h"
#include "engine/gui/GuiSkin.h"
#include "engine/gui/Rect.h"

#include <optional>

namespace pb {

class PlayerDamage;

class DrawPlayerName : public Component {
    PB_COMPONENT(DrawPlayerName)
public:
    Ref<GuiSkin> guiSKin;
    Ref<GameObject> positionDisplay;  // this object when unset
    GuiStyle hpStyle;

    static void reflect(TypeBuilder<DrawPlayerName>& t);
    void awake() override;
    void start() override;
    void onGUI() override;

    // Where the tag goes for a point `screen` pixels from the top left at `depth` metres in front
    // of the camera; none at or behind the camera.
    static std::optional<Rect> tagRect(Vec2 screen, float depth);

private:
    PlayerDamage* damage_ = nullptr;
};

}  // namespace pb
