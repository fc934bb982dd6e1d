#pragma once
// How GUI text and boxes look: named styles gathered in skins. Plain data, so that scene files
// can write them and a renderer can read them.
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

#include <string>

namespace pb {

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldItalic };

struct GuiStyle {
    PB_STRUCT(GuiStyle)
    std::string name;  // "label", "button", "box", "window", "textfield", "scrollview", or one's own
    std::string font;  // empty: the skin's font
    int fontSize = 0;  // 0: the font's own size
    FontStyle fontStyle = FontStyle::Normal;
    TextAlign alignment = TextAlign::UpperLeft;
    Color textColor;
    std::string background;  // a texture name; empty: the renderer's plain box

    static void reflect(StructBuilder<GuiStyle>& s);
};

// Size wishes of a layout call; a negative value is no wish.
struct GuiLayout {
    float width = -1, height = -1;
    float minWidth = -1, minHeight = -1;
    float maxWidth = -1, maxHeight = -1;
    bool operator==(const GuiLayout&) const = default;
};

}  // namespace pb
