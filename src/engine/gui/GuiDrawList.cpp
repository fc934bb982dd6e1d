/*
 * Turns a recorded GUI pass into readable text, one line per command in call order and then one
 * line per error. Each command line starts with an indent taken from the command's stored nesting
 * and the name of its call. What follows depends on the kind of call, and most optional values are
 * left out while they hold their defaults. The pass itself is only read.
 */
#include "engine/gui/GuiDrawList.h"

#include <fmt/format.h>

namespace pb {

// GuiRecorder builds its error messages from these names too, so a changed name shows up both in
// the text of a pass and in its errors. The "?" after the switch covers a value that is none of
// the enumerators.
const char* guiCallName(GuiCall c) {
    switch (c) {
        case GuiCall::Label: return "label";
        case GuiCall::Box: return "box";
        case GuiCall::Button: return "button";
        case GuiCall::Texture: return "texture";
        case GuiCall::Window: return "window";
        case GuiCall::EndWindow: return "endWindow";
        case GuiCall::FocusWindow: return "focusWindow";
        case GuiCall::BeginArea: return "beginArea";
        case GuiCall::EndArea: return "endArea";
        case GuiCall::BeginHorizontal: return "beginHorizontal";
        case GuiCall::EndHorizontal: return "endHorizontal";
        case GuiCall::BeginVertical: return "beginVertical";
        case GuiCall::EndVertical: return "endVertical";
        case GuiCall::Space: return "space";
        case GuiCall::FlexibleSpace: return "flexibleSpace";
        case GuiCall::TextField: return "textField";
        case GuiCall::BeginScrollView: return "beginScrollView";
        case GuiCall::EndScrollView: return "endScrollView";
    }
    return "?";
}

namespace {

// A tint equal to Color{} counts as unset, so setting that value explicitly prints the same as
// setting nothing.
void colour(std::string& out, const char* name, const Color& c) {
    if (c == Color{}) return;
    fmt::format_to(std::back_inserter(out), " {}={},{},{},{}", name, c.r, c.g, c.b, c.a);
}

// Zero is a real wish: 0 prints " width=0", while the default of -1 prints nothing.
void wish(std::string& out, const char* name, float v) {
    if (v >= 0) fmt::format_to(std::back_inserter(out), " {}={}", name, v);
}

}  // namespace

std::string GuiPass::text() const {
    std::string out;
    for (const GuiCommand& c : commands) {
        // Two spaces per open level: a button inside an area and a vertical group has nesting 2
        // and is indented by four.
        out.append(static_cast<size_t>(c.nesting) * 2, ' ');
        out += guiCallName(c.call);
        switch (c.call) {
            case GuiCall::Space: fmt::format_to(std::back_inserter(out), " {}", c.pixels); break;
            case GuiCall::FocusWindow: fmt::format_to(std::back_inserter(out), " {}", c.id); break;
            // These kinds print their name alone, so they leave the switch before the shared
            // fields below.
            case GuiCall::EndWindow:
            case GuiCall::EndArea:
            case GuiCall::EndHorizontal:
            case GuiCall::EndVertical:
            case GuiCall::EndScrollView:
            case GuiCall::FlexibleSpace: break;
            default:
                if (c.call == GuiCall::Window) fmt::format_to(std::back_inserter(out), " {}", c.id);
                // Labels, buttons and text fields show their text even when it is empty, as "".
                // Quotes and line breaks within the text are not escaped.
                if (!c.text.empty() || c.call == GuiCall::Label || c.call == GuiCall::Button ||
                    c.call == GuiCall::TextField)
                    fmt::format_to(std::back_inserter(out), " \"{}\"", c.text);
                // A command placed by the layout was given no rectangle, so its `rect` holds only
                // defaults and is not printed.
                if (!c.inLayout)
                    fmt::format_to(std::back_inserter(out), " at {},{},{},{}", c.rect.x, c.rect.y, c.rect.width,
                                   c.rect.height);
                wish(out, "width", c.layout.width);
                wish(out, "height", c.layout.height);
                wish(out, "minWidth", c.layout.minWidth);
                wish(out, "minHeight", c.layout.minHeight);
                wish(out, "maxWidth", c.layout.maxWidth);
                wish(out, "maxHeight", c.layout.maxHeight);
                if (c.call == GuiCall::BeginScrollView)
                    fmt::format_to(std::back_inserter(out), " scroll={},{}", c.scroll.x, c.scroll.y);
                // The font style, alignment, text colour and background texture are not printed,
                // so two passes that differ only in those give the same text.
                if (!c.styleName.empty()) out += " style=" + c.styleName;
                if (!c.font.empty()) out += " font=" + c.font;
                if (c.fontSize > 0) fmt::format_to(std::back_inserter(out), " size={}", c.fontSize);
                colour(out, "colour", c.color);
                colour(out, "content", c.contentColor);
                colour(out, "background", c.backgroundColor);
                if (c.depth != 0) fmt::format_to(std::back_inserter(out), " depth={}", c.depth);
                if (c.pressed) out += " pressed";
        }
        out += '\n';
    }
    for (const std::string& e : errors) out += "error: " + e + "\n";
    return out;
}

}  // namespace pb
