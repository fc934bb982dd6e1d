#include "front/OverlayPainter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Overlays.h"
#include "engine/ui/UIOverlay.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>
#include <numbers>

namespace pb::front {

namespace {

constexpr Rect kCard{240, 170, 800, 380};

ImVec2 at(Vec2 v) { return ImVec2(v.x, v.y); }

// Text centred on a point of the window.
void centredText(ImDrawList& dl, ImFont* font, float px, ImVec2 centre, ImU32 colour, const std::string& text,
                 float wrap = 0) {
    ImVec2 extent = font->CalcTextSizeA(px, FLT_MAX, wrap, text.c_str());
    dl.AddText(font, px, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text.c_str(), nullptr, wrap);
}

// The labelled boxes, outlined, filled ones on a light ground.
void paintBoxes(ImDrawList& dl, const Canvas& canvas, const Fonts& fonts, const Overlays& overlays) {
    for (const OverlayBox& box : overlays.boxes) {
        Rect r = canvas.toWindow(box.rect);
        ImVec2 min(r.x, r.y), max(r.x + r.width, r.y + r.height);
        if (box.filled) dl.AddRectFilled(min, max, IM_COL32(236, 236, 228, 255));
        dl.AddRect(min, max, IM_COL32(90, 90, 96, 255), 0, 0, 2 * canvas.scale);
        const ImU32 ink = box.filled ? IM_COL32(30, 30, 36, 255) : IM_COL32(220, 220, 220, 200);
        centredText(dl, fonts.face(FontFace::Sans), 14 * canvas.scale, ImVec2(r.x + r.width / 2, r.y + r.height / 2),
                    ink, box.label, r.width - 8 * canvas.scale);
    }
}

// A dimmed screen with the overlay's text and a turning ring of dots.
void paintWaiting(ImDrawList& dl, const Canvas& canvas, const Fonts& fonts, ImVec2 screen, const UIOverlay& o) {
    dl.AddRectFilled(ImVec2(0, 0), screen, ImGui::ColorConvertFloat4ToU32(ImVec4(0, 0, 0, o.dim)));
    Vec2 centre = canvas.toWindow(Vec2{kReferenceWidth / 2, kReferenceHeight / 2});
    if (!o.text.empty())
        centredText(dl, fonts.face(FontFace::SansBold), 40 * canvas.scale, at(centre - Vec2{0, 50 * canvas.scale}),
                    IM_COL32(255, 255, 255, 255), o.text);
    // Eight dots round a circle, the brightest turning once a second.
    const double turn = std::fmod(ImGui::GetTime(), 1.0);
    for (int i = 0; i < 8; ++i) {
        const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
        ImVec2 dot(centre.x + std::cos(angle) * 28 * canvas.scale,
                   centre.y + 40 * canvas.scale + std::sin(angle) * 28 * canvas.scale);
        const int lead = static_cast<int>(turn * 8);
        const int behind = (lead - i + 8) % 8;
        dl.AddCircleFilled(dot, 6 * canvas.scale, IM_COL32(255, 255, 255, 255 - behind * 28), 12);
    }
}

// The panel's card with its title and countdown, and its close button; a click on the button
// runs the panel's close action.
void paintPanel(ImDrawList& dl, const Canvas& canvas, const Fonts& fonts, ImVec2 screen, Overlays& overlays,
                Rect closeButton) {
    const OverlayPanel& panel = *overlays.panel;
    dl.AddRectFilled(ImVec2(0, 0), screen, IM_COL32(16, 20, 32, 255));
    Rect card = canvas.toWindow(kCard);
    dl.AddRectFilled(ImVec2(card.x, card.y), ImVec2(card.x + card.width, card.y + card.height),
                     IM_COL32(24, 120, 128, 255), 16 * canvas.scale);
    const float mid = card.x + card.width / 2;
    centredText(dl, fonts.face(FontFace::SansBold), 34 * canvas.scale, ImVec2(mid, card.y + card.height * 0.4f),
                IM_COL32(255, 255, 255, 255), panel.title, card.width - 40 * canvas.scale);
    const std::string status = panel.secondsLeft > 0
                                   ? fmt::format("Ends in {} s", static_cast<int>(std::ceil(panel.secondsLeft)))
                                   : std::string("Ad finished");
    centredText(dl, fonts.face(FontFace::Sans), 24 * canvas.scale, ImVec2(mid, card.y + card.height * 0.7f),
                IM_COL32(220, 240, 240, 255), status);

    Rect close = canvas.toWindow(closeButton);
    ImVec2 min(close.x, close.y), max(close.x + close.width, close.y + close.height);
    auto inside = [&](ImVec2 p) { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; };
    const bool over = inside(ImGui::GetIO().MousePos);
    dl.AddRectFilled(min, max, over ? IM_COL32(250, 250, 250, 255) : IM_COL32(210, 210, 214, 255), 8 * canvas.scale);
    centredText(dl, fonts.face(FontFace::SansBold), 22 * canvas.scale,
                ImVec2(close.x + close.width / 2, close.y + close.height / 2), IM_COL32(20, 20, 28, 255), "Close");
    // Pressed and released over the button. The owner clears the panel at its next fill;
    // dropping it here keeps a second release from closing twice.
    if (over && inside(ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left]) &&
        ImGui::IsMouseReleased(ImGuiMouseButton_Left) && panel.close) {
        std::function<void()> closeAction = panel.close;
        overlays.panel.reset();
        closeAction();
    }
}

// An empty window on top of the GUI pass's own, so that its controls under the overlay are not
// hovered and take no clicks.
void blockInputBelow(ImVec2 screen) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(screen);
    ImGui::SetNextWindowFocus();
    ImGui::Begin("##overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
    ImGui::End();
}

}  // namespace

OverlayPainter::OverlayPainter(Engine& engine, const Fonts& fonts) : engine_(engine), fonts_(fonts) {
    engine_.module<Overlays>().setCloseDrawn(true);
}

OverlayPainter::~OverlayPainter() { engine_.module<Overlays>().setCloseDrawn(false); }

Rect OverlayPainter::closeButton() { return Rect{1140, 20, 120, 50}; }

bool OverlayPainter::paint(const Canvas& canvas) {
    Overlays& overlays = engine_.module<Overlays>();
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    bool covered = false;

    paintBoxes(dl, canvas, fonts_, overlays);
    for (Component* c : engine_.findObjectsOfType(typeOf<UIOverlay>())) {
        if (!c->isActiveAndEnabled()) continue;
        covered = true;
        paintWaiting(dl, canvas, fonts_, screen, *static_cast<UIOverlay*>(c));
    }
    if (overlays.panel) {
        covered = true;
        paintPanel(dl, canvas, fonts_, screen, overlays, closeButton());
    }
    if (covered) blockInputBelow(screen);
    return covered;
}

}  // namespace pb::front
