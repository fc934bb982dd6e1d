#pragma once
// A GUI skin as configuration: a font and named styles, on an object of the scene that GUI
// passes refer to. A style the skin does not define falls back to a plain one of that name.
#include "engine/core/Component.h"
#include "engine/gui/GuiStyle.h"

#include <string_view>
#include <vector>

namespace pb {

class GuiSkin : public Component {
    PB_COMPONENT(GuiSkin)
public:
    std::string font;
    std::vector<GuiStyle> styles;

    static void reflect(TypeBuilder<GuiSkin>& t);

    const GuiStyle* find(std::string_view styleName) const;
    // The named style with the skin's font filled in where it has none.
    GuiStyle style(std::string_view styleName) const;
};

}  // namespace pb
