/*
 * Registers the skin component with its font and styles, and looks styles up by name.
 */
#include "engine/gui/GuiSkin.h"

namespace pb {

PB_REGISTER(GuiSkin);

void GuiSkin::reflect(TypeBuilder<GuiSkin>& t) { t.field("font", &GuiSkin::font).field("styles", &GuiSkin::styles); }

// With duplicate names the first wins. The pointer refers into `styles`, so changing that list may
// invalidate it.
const GuiStyle* GuiSkin::find(std::string_view styleName) const {
    for (const GuiStyle& s : styles)
        if (s.name == styleName) return &s;
    return nullptr;
}

GuiStyle GuiSkin::style(std::string_view styleName) const {
    GuiStyle s;
    if (const GuiStyle* found = find(styleName)) s = *found;
    else s.name = std::string(styleName);
    if (s.font.empty()) s.font = font;
    return s;
}

}  // namespace pb
