/*
 * Describes the style types to the registry: the spellings of both enums and the fields of
 * GuiStyle.
 */
#include "engine/gui/GuiStyle.h"

namespace pb {

// The strings are independent of the enumerators, so renaming an enumerator keeps data that uses
// the old spelling readable, while changing a string does not.
PB_ENUM(TextAlign, {{"UpperLeft", TextAlign::UpperLeft},
                    {"UpperCenter", TextAlign::UpperCenter},
                    {"UpperRight", TextAlign::UpperRight},
                    {"MiddleLeft", TextAlign::MiddleLeft},
                    {"MiddleCenter", TextAlign::MiddleCenter},
                    {"MiddleRight", TextAlign::MiddleRight},
                    {"LowerLeft", TextAlign::LowerLeft},
                    {"LowerCenter", TextAlign::LowerCenter},
                    {"LowerRight", TextAlign::LowerRight}});
PB_ENUM(FontStyle, {{"Normal", FontStyle::Normal},
                    {"Bold", FontStyle::Bold},
                    {"Italic", FontStyle::Italic},
                    {"BoldItalic", FontStyle::BoldItalic}});

// A new field of GuiStyle needs an entry here too, or reflection does not see it.
void GuiStyle::reflect(StructBuilder<GuiStyle>& s) {
    s.member("name", &GuiStyle::name)
        .member("font", &GuiStyle::font)
        .member("fontSize", &GuiStyle::fontSize)
        .member("fontStyle", &GuiStyle::fontStyle)
        .member("alignment", &GuiStyle::alignment)
        .member("textColor", &GuiStyle::textColor)
        .member("background", &GuiStyle::background);
}

}  // namespace pb
