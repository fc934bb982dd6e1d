/*
 * Draws the engine's active UI widgets into ImGui's background draw list. paint() walks the
 * widgets once per call, converts each rectangle to window coordinates and hands it to the paint
 * function for its type; labels are set aside and drawn last. The painters read widget state
 * without changing it. Sprite images are loaded as OpenGL textures when first needed and cached by
 * name, so painting and destruction both need the GL context to be current.
 */
#include "front/WidgetPainter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JumpButton.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "front/NameWords.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace pb::front {

namespace {

ImU32 rgba(const Color& c, float alphaScale = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alphaScale));
}
ImU32 rgba(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }

struct Box {
    ImVec2 min, max;
};
// Turns a position and size into two corners, which is what ImGui's draw calls take. Everything
// painted below works in these window coordinates.
Box boxOf(const Canvas& canvas, const Rect& r) {
    Rect w = canvas.toWindow(r);
    return {ImVec2(w.x, w.y), ImVec2(w.x + w.width, w.y + w.height)};
}

void paintLabel(ImDrawList& dl, const Canvas& canvas, const Fonts& fonts, const UILabel& label) {
    if (label.text.empty()) return;
    Box b = boxOf(canvas, label.screenRect());
    ImFont* font = fonts.face(label.font);
    // The font size follows both the window scale and the label's own pulse. The text is measured
    // at this final size, so it stays centred in its box while it grows.
    float size = static_cast<float>(std::max(label.fontSize, 1)) * canvas.scale * label.scale();
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, label.text.c_str());
    ImVec2 at((b.min.x + b.max.x - extent.x) / 2, (b.min.y + b.max.y - extent.y) / 2);
    // A pulsing label also glows gold, so that a changed row catches the eye.
    Color c = label.color;
    // The glow follows the pulse: with pulseScale 1.2 and a current scale of 1.1, k is 0.5 and the
    // colour is halfway to gold, so white becomes (1, 0.91, 0.625). Requiring pulseScale above 1
    // keeps the divisor from being zero.
    if (label.isPlaying()) {
        const float k = label.scale() > 1 && label.pulseScale > 1 ? (label.scale() - 1) / (label.pulseScale - 1) : 0;
        c = Color{c.r + (1.0f - c.r) * k, c.g + (0.82f - c.g) * k, c.b + (0.25f - c.b) * k, c.a};
    }
    // A shadow one pixel down and to the right, drawn first so the text covers it. It takes the
    // label's alpha, so both fade together.
    dl.AddText(font, size, ImVec2(at.x + 1, at.y + 1), rgba(0, 0, 0, 0.45f * c.a), label.text.c_str());
    dl.AddText(font, size, at, rgba(c), label.text.c_str());
}

// A five-pointed star in the box: filled gold when lit, a dim body with a rim when its name says
// it is empty.
void paintStar(ImDrawList& dl, const Box& b, const Color& tint, bool empty, float scale) {
    // Moved down by 4 percent of the height because a star standing on two points reaches less far
    // below its centre than above it.
    ImVec2 centre((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2 + (b.max.y - b.min.y) * 0.04f);
    const float outer = std::min(b.max.x - b.min.x, b.max.y - b.min.y) / 2, inner = outer * 0.45f;
    ImVec2 p[10];
    for (int i = 0; i < 10; ++i) {
        // Starts straight up, as screen y points down, and steps by 36 degrees, so even corners
        // are the tips and odd ones the notches.
        const float a = -1.5707964f + static_cast<float>(i) * 0.6283185f;
        const float r = i % 2 == 0 ? outer : inner;
        p[i] = ImVec2(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
    const ImU32 body = empty ? rgba(0, 0, 0, 0.35f) : rgba(1.0f * tint.r, 0.8f * tint.g, 0.15f * tint.b, tint.a);
    // The outline is concave, so it is filled as ten triangles round the centre instead of as one
    // convex polygon.
    for (int i = 0; i < 10; ++i) dl.AddTriangleFilled(centre, p[i], p[(i + 1) % 10], body);
    dl.AddPolyline(p, 10, empty ? rgba(1, 1, 1, 0.6f) : rgba(0.6f, 0.35f, 0.0f, 1), ImDrawFlags_Closed, 2.5f * scale);
}

}  // namespace

// Entries whose image was missing or unreadable have no texture to delete.
WidgetPainter::~WidgetPainter() {
    for (auto& [name, s] : sprites_)
        if (s.texture) glDeleteTextures(1, &s.texture);
}

// Looks a sprite up by name, loading it on the first request. The result is cached even when there
// is no image, so the disk is tried, and a failure logged, only once per name; a file added later
// is not noticed by this painter.
const WidgetPainter::Sprite& WidgetPainter::sprite(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    Sprite s;
    // A sprite name is a plain asset name; anything that could leave the folder is not looked up.
    bool plain = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                 name != "." && name != "..";
    std::filesystem::path file = std::filesystem::path(engine_.config().dataDir) / "sprites" / (name + ".png");
    std::error_code ec;
    // The error_code overload reports a file system problem as false instead of throwing in the
    // middle of a frame.
    if (plain && std::filesystem::is_regular_file(file, ec)) {
        int channels = 0;
        // Asking for 4 channels makes stb_image expand every image to RGBA, which is the layout
        // glTexImage2D is told to expect below.
        unsigned char* pixels = stbi_load(file.string().c_str(), &s.width, &s.height, &channels, 4);
        if (pixels) {
            glGenTextures(1, &s.texture);
            glBindTexture(GL_TEXTURE_2D, s.texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            // Needed as well as wanted: OpenGL's default minifying filter uses mipmaps, and with
            // only level 0 uploaded the texture would count as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            stbi_image_free(pixels);
        } else {
            logf("widgets: cannot read {}: {}", file.string(), stbi_failure_reason());
        }
    }
    return sprites_.emplace(name, s).first->second;
}

namespace {

// A sprite filled from the left as far as its fill amount: its image, or the shape its name names.
void paintSprite(ImDrawList& dl, const Box& b, const UISprite& s, float fill, unsigned texture, float round,
                 float scale) {
    ImVec2 max(b.min.x + (b.max.x - b.min.x) * fill, b.max.y);  // fills from the left
    if (texture) {
        // The texture's right edge is cut by the same fraction as the box, so the image is cropped
        // and not squeezed. At fill 0.25 a box 200 wide shows the left quarter of the image over
        // 50 pixels.
        dl.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), b.min, max, ImVec2(0, 0),
                    ImVec2(fill, 1), rgba(s.color));
    } else if (nameHasAny(s.sprite, {"star"})) {
        paintStar(dl, b, s.color, nameHasAny(s.sprite, {"empty"}), scale);
    } else if (nameHasAny(s.sprite, {"circle", "round", "dot", "ball"})) {
        ImVec2 centre((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
        float radius = std::min(b.max.x - b.min.x, b.max.y - b.min.y) / 2;
        // The circle keeps its full size and is cut by the clip rectangle, so a partial fill shows
        // a slice of it rather than a smaller circle.
        dl.PushClipRect(b.min, max, true);
        dl.AddCircleFilled(centre, radius, rgba(s.color), 32);
        dl.PopClipRect();
    } else {
        dl.AddRectFilled(b.min, max, rgba(s.color), round);
    }
}

// The pressed look comes from the mouse position at paint time, not from the button's own state. A
// button that is not interactable stays dark even while pressed.
void paintButton(ImDrawList& dl, const Box& b, const UIButton& btn, float round, float scale) {
    bool held = false;
    ImVec2 mouse = ImGui::GetIO().MousePos;
    if (ImGui::IsMouseDown(0) && mouse.x >= b.min.x && mouse.x < b.max.x && mouse.y >= b.min.y && mouse.y < b.max.y)
        held = true;
    float shade = !btn.interactable ? 0.35f : (held ? 0.75f : 0.55f);
    dl.AddRectFilled(b.min, b.max, rgba(0.18f, 0.42f, shade, 0.92f), round);
    dl.AddRect(b.min, b.max, rgba(1, 1, 1, 0.55f), round, 0, 2 * scale);
}

void paintSlider(ImDrawList& dl, const Box& b, const UISlider& s, float scale) {
    float v = std::clamp(s.value, 0.0f, 1.0f);
    if (s.ring) {
        // A charge ring: a faint track, and an arc clockwise from the top as far as the value.
        ImVec2 centre((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
        const float thick = 9 * scale;
        // Half the stroke's thickness is taken off, since the stroke is centred on the radius and
        // would otherwise stick out of the box.
        const float radius = std::min(b.max.x - b.min.x, b.max.y - b.min.y) / 2 - thick / 2;
        dl.AddCircle(centre, radius, rgba(0, 0, 0, 0.3f), 48, thick);
        if (v > 0) {
            const float start = -1.5707964f;
            // Angles grow clockwise because screen y points down: a value of 0.25 ends the arc at
            // three o'clock, and 1 closes the circle. The colour shifts from yellow towards
            // orange-red as the value rises.
            dl.PathArcTo(centre, radius, start, start + v * 6.2831853f, 48);
            dl.PathStroke(rgba(1.0f, 0.85f - 0.45f * v, 0.2f, 1), 0, thick);
        }
        return;
    }
    // The bar is a third of the box's height, but not thinner than 6 scaled pixels. In a box 30
    // high it is 10 thick with a knob 30 across.
    float mid = (b.min.y + b.max.y) / 2, half = std::max(3 * scale, (b.max.y - b.min.y) / 6);
    float x = b.min.x + (b.max.x - b.min.x) * v;
    dl.AddRectFilled(ImVec2(b.min.x, mid - half), ImVec2(b.max.x, mid + half), rgba(0, 0, 0, 0.45f), half);
    dl.AddRectFilled(ImVec2(b.min.x, mid - half), ImVec2(x, mid + half), rgba(0.95f, 0.7f, 0.2f, 1), half);
    // The knob is centred on the value, so at 0 and at 1 half of it lies outside the box.
    dl.AddCircleFilled(ImVec2(x, mid), (b.max.y - b.min.y) / 2, rgba(1, 1, 1, s.interactable ? 1.0f : 0.5f), 24);
}

void paintToggle(ImDrawList& dl, const Box& b, const UIToggle& t, float round, float scale) {
    // The check box is a square of the shorter side at the top left: a toggle of 200 by 40 gets a
    // 40 by 40 box, and the rest stays free.
    float side = std::min(b.max.x - b.min.x, b.max.y - b.min.y);
    ImVec2 max(b.min.x + side, b.min.y + side);
    dl.AddRectFilled(b.min, max, rgba(0, 0, 0, 0.45f), round / 2);
    dl.AddRect(b.min, max, rgba(1, 1, 1, 0.8f), round / 2, 0, 2 * scale);
    if (t.value) {
        float k = side;
        // The two strokes of the tick are given as fractions of the square and share the point
        // (0.42, 0.78), where they join.
        dl.AddLine(ImVec2(b.min.x + 0.2f * k, b.min.y + 0.55f * k), ImVec2(b.min.x + 0.42f * k, b.min.y + 0.78f * k),
                   rgba(0.4f, 1, 0.4f, 1), 0.12f * k);
        dl.AddLine(ImVec2(b.min.x + 0.42f * k, b.min.y + 0.78f * k), ImVec2(b.min.x + 0.82f * k, b.min.y + 0.25f * k),
                   rgba(0.4f, 1, 0.4f, 1), 0.12f * k);
    }
}

void paintJoystick(ImDrawList& dl, const Box& b, const Joystick& j, float scale) {
    ImVec2 centre((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
    float rx = (b.max.x - b.min.x) / 2, ry = (b.max.y - b.min.y) / 2, radius = std::min(rx, ry);
    dl.AddCircleFilled(centre, radius, rgba(0, 0, 0, 0.3f), 48);
    dl.AddCircle(centre, radius, rgba(1, 1, 1, 0.5f), 48, 3 * scale);
    // The knob shows the raw deflection; screen y points down.
    ImVec2 knob(centre.x + j.raw(JoystickAxis::Horizontal) * rx * 0.6f,
                centre.y - j.raw(JoystickAxis::Vertical) * ry * 0.6f);
    // At a deflection of 1 along one axis in a square box the knob's outer edge reaches 0.6 + 0.38
    // = 0.98 of the radius, just inside the pad.
    dl.AddCircleFilled(knob, radius * 0.38f, rgba(1, 1, 1, j.dragging() ? 0.85f : 0.6f), 32);
}

void paintJumpButton(ImDrawList& dl, const Box& b, const JumpButton& j, float scale) {
    ImVec2 centre((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
    float radius = std::min(b.max.x - b.min.x, b.max.y - b.min.y) / 2;
    dl.AddCircleFilled(centre, radius, rgba(0.95f, 0.55f, 0.15f, j.isHeld() ? 0.95f : 0.6f), 40);
    dl.AddCircle(centre, radius, rgba(1, 1, 1, 0.7f), 40, 3 * scale);
    // An upward chevron.
    float k = radius * 0.45f;
    dl.AddTriangleFilled(ImVec2(centre.x, centre.y - k), ImVec2(centre.x + k, centre.y + k * 0.6f),
                         ImVec2(centre.x - k, centre.y + k * 0.6f), rgba(1, 1, 1, 0.9f));
}

}  // namespace

// Must be called between ImGui's NewFrame and Render, when the draw list accepts shapes. Being the
// background list, it lies behind every ImGui window.
void WidgetPainter::paint(const Canvas& canvas) {
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    drawn_ = 0;
    const float round = 8 * canvas.scale;
    std::vector<const UILabel*> labels;  // over everything else, so captions sit on their buttons

    for (Component* c : engine_.findObjectsOfType(typeOf<UIWidget>())) {
        if (!c->isActiveAndEnabled()) continue;
        auto* w = static_cast<UIWidget*>(c);
        Box b = boxOf(canvas, w->screenRect());
        const TypeInfo& type = c->typeInfo();
        // Counted ahead of the type tests and taken back in the last branch, so drawn_ ends as the
        // number of active widgets of a known type.
        ++drawn_;
        if (type.isA(typeOf<UILabel>())) {
            labels.push_back(static_cast<UILabel*>(c));
        } else if (type.isA(typeOf<UISprite>())) {
            auto* s = static_cast<UISprite*>(c);
            float fill = std::clamp(s->fillAmount, 0.0f, 1.0f);
            // Tested before sprite() is called, so an image is not loaded until something of it
            // can show.
            if (fill <= 0 || b.max.x <= b.min.x || b.max.y <= b.min.y) continue;  // nothing to cover
            paintSprite(dl, b, *s, fill, sprite(s->sprite).texture, round, canvas.scale);
        } else if (type.isA(typeOf<UIButton>())) {
            paintButton(dl, b, *static_cast<UIButton*>(c), round, canvas.scale);
        } else if (type.isA(typeOf<UISlider>())) {
            paintSlider(dl, b, *static_cast<UISlider*>(c), canvas.scale);
        } else if (type.isA(typeOf<UIToggle>())) {
            paintToggle(dl, b, *static_cast<UIToggle*>(c), round, canvas.scale);
        } else if (type.isA(typeOf<Joystick>())) {
            paintJoystick(dl, b, *static_cast<Joystick*>(c), canvas.scale);
        } else if (type.isA(typeOf<JumpButton>())) {
            paintJumpButton(dl, b, *static_cast<JumpButton*>(c), canvas.scale);
        } else {
            --drawn_;
        }
    }
    for (const UILabel* label : labels) paintLabel(dl, canvas, fonts_, *label);
}

}  // namespace pb::front
