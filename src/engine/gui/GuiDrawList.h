#pragma once
// What one GUI pass drew, as plain data in call order: what a window backend draws and what
// scripts read headless.
#include "engine/gui/GuiStyle.h"
#include "engine/gui/Rect.h"

#include <string>
#include <vector>

namespace pb {

enum class GuiCall {
    Label,
    Box,
    Button,
    Texture,
    Window,
    EndWindow,
    FocusWindow,
    BeginArea,
    EndArea,
    BeginHorizontal,
    EndHorizontal,
    BeginVertical,
    EndVertical,
    Space,
    FlexibleSpace,
    TextField,
    BeginScrollView,
    EndScrollView
};
const char* guiCallName(GuiCall c);  // "label", "beginArea", ...

struct GuiCommand {
    GuiCall call = GuiCall::Label;
    bool inLayout = false;  // placed by the layout (see `layout`) rather than at `rect`
    Rect rect;
    GuiLayout layout;
    std::string text;  // caption, text, title or texture name
    // The style in force: the one given, else the skin's of the call's kind.
    std::string styleName;
    std::string font;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    TextAlign alignment = TextAlign::UpperLeft;
    Color textColor;
    std::string background;
    Color color, contentColor, backgroundColor;
    int depth = 0;
    int id = 0;            // window id
    float pixels = 0;      // space
    Vec2 scroll{0};        // scroll view position
    bool pressed = false;  // a button reported pressed, a text field given text
    int nesting = 0;       // open areas, groups, windows and scroll views around the call
};

struct GuiPass {
    uint64_t frame = 0;
    std::vector<GuiCommand> commands;
    std::vector<std::string> errors;  // unbalanced begin and end calls

    // One line per command, indented by nesting, then the errors:
    //   button "PAUSE" at 20,5,150,35 style=button colour=1,1,1,0.7
    std::string text() const;
};

}  // namespace pb
