/*
 * Replays the recorder's last GUI pass as Dear ImGui calls inside an invisible window that fills
 * the screen. paint() opens that window, hands each command in order to a Replay and closes
 * whatever is still open. The Replay keeps a stack of frames: a begin command pushes one, its
 * matching end pops it, and the top one gives the origin for fixed rectangles and the direction in
 * which laid-out items flow. Presses and edits go back to the recorder's queues as they are found.
 */
#include "front/GuiPainter.h"

#include "engine/core/Engine.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/render/RenderAssets.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pb::front {

namespace {

constexpr float kDefaultFontSize = 16;  // reference pixels, when the style gives none

// Tints multiply channel by channel: white leaves a colour as it is, and an alpha of 0.95 under a
// tint of 0.5 becomes 0.475.
ImVec4 mix(const Color& a, const Color& b) { return ImVec4(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
ImVec4 mix(const Color& a, const Color& b, const Color& c) {
    return ImVec4(a.r * b.r * c.r, a.g * b.g * c.g, a.b * b.b * c.b, a.a * b.a * c.a);
}

// How a group places what it holds.
enum class Flow { Free, Horizontal, Vertical };

// One open container of the pass. The flags tell close() which ImGui call has to balance the one
// that opened it.
struct Frame {
    Flow flow = Flow::Free;
    ImVec2 origin{0, 0};  // window pixels of the reference rectangle's (0, 0) inside this frame
    int items = 0;
    GuiCall closes = GuiCall::Label;  // the call that ends it
    bool imguiWindow = false;
    bool imguiChild = false;
    bool imguiGroup = false;
};

// A negative size counts as not given. A given size wins over the minimum, and with neither the
// result is 0, which leaves the size to ImGui. Width -1 with minimum 80 at scale 1.5 gives 120.
ImVec2 layoutSize(const GuiLayout& l, float scale) {
    auto pick = [&](float want, float least) { return want >= 0 ? want * scale : (least >= 0 ? least * scale : 0); };
    return ImVec2(pick(l.width, l.minWidth), pick(l.height, l.minHeight));
}

// Scoped font and text colour of one command.
class Look {
public:
    Look(const Fonts& fonts, const GuiCommand& c, float scale) {
        font_ = fonts.face(c.font, c.fontStyle);
        float size = (c.fontSize > 0 ? static_cast<float>(c.fontSize) : kDefaultFontSize) * scale;
        // Has to be set before PushFont, which works out the text size from the scale at that
        // moment. A style without a size at canvas scale 1.5 wants 24 pixels, so the 32-pixel face
        // is scaled by 0.75.
        font_->Scale = size / Fonts::kAtlasSize;
        ImGui::PushFont(font_);
        ImGui::PushStyleColor(ImGuiCol_Text, mix(c.textColor, c.contentColor, c.color));
        Color base{0.20f, 0.36f, 0.62f, 0.95f};
        ImVec4 bg = mix(base, c.backgroundColor, c.color);
        ImGui::PushStyleColor(ImGuiCol_Button, bg);
        // Hovering brightens the button by a fifth and pressing darkens it by a fifth; the opacity
        // stays.
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(bg.x * 1.2f, bg.y * 1.2f, bg.z * 1.2f, bg.w));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(bg.x * 0.8f, bg.y * 0.8f, bg.z * 0.8f, bg.w));
    }
    ~Look() {
        // The count must match the four colours pushed in the constructor.
        ImGui::PopStyleColor(4);
        ImGui::PopFont();
        font_->Scale = 1;
    }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

private:
    ImFont* font_;
};

// Reads the alignment as a cell of a three by three grid, row by row: 5 is column 2, row 1, so
// right and middle. There, text 50 wide in a box ending at x 200 starts at 200 - 4 - 50 = 146.
ImVec2 textAt(TextAlign a, ImVec2 min, ImVec2 max, ImVec2 extent) {
    int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
    float pad = 4;
    float x = col == 0 ? min.x + pad : (col == 1 ? (min.x + max.x - extent.x) / 2 : max.x - pad - extent.x);
    float y = row == 0 ? min.y + pad : (row == 1 ? (min.y + max.y - extent.y) / 2 : max.y - pad - extent.y);
    return ImVec2(x, y);
}

}  // namespace

// paint() opens the root window under this name and hasPointer() recognises it by the same one.
constexpr const char* kRootWindow = "##gui";

bool GuiPainter::hasPointer() const {
    // Catches the controls placed straight in the root window, which the window test below leaves
    // out.
    if (ImGui::IsAnyItemHovered()) return true;
    // The pass's own windows count; the invisible full-screen one the rest sits in does not.
    const ImGuiWindow* w = GImGui->HoveredWindow;
    // A child window is judged by its root. Over an empty part of an area that sits in the root
    // window the answer is therefore false, while over such a part of one of the pass's windows it
    // is true.
    return w && w->RootWindow && std::strcmp(w->RootWindow->Name, kRootWindow) != 0;
}

GuiPainter::GuiPainter(Engine& engine, const Fonts& fonts)
    : engine_(engine), recorder_(engine.module<GuiRecorder>()), fonts_(fonts) {}

namespace {

// One replay of a pass: the open frames and the running text-field number, and one step per kind
// of command.
class Replay {
public:
    Replay(Engine& engine, GuiRecorder& recorder, const Fonts& fonts, const Canvas& canvas)
        : engine_(engine), recorder_(recorder), fonts_(fonts), s_(canvas.scale) {
        // The bottom frame stands for the whole screen: reference (0, 0) lies at the canvas
        // offset. close() never pops it.
        frames_.push_back(Frame{Flow::Free, ImVec2(canvas.offset.x, canvas.offset.y)});
    }

    // Since ids come from the place in the pass, a control keeps its ImGui state between frames as
    // long as its index stays the same.
    void command(const GuiCommand& c, size_t index) {
        // Items take the command's place as their id; windows and children are named by it, since
        // ImGui keeps an id stack per window.
        const std::string tag = std::to_string(index);
        switch (c.call) {
            case GuiCall::Label:
            case GuiCall::Box: labelOrBox(c, tag); break;
            case GuiCall::Button: button(c, tag); break;
            case GuiCall::Texture: texture(c); break;
            case GuiCall::Window: window(c); break;
            case GuiCall::EndWindow: close(GuiCall::EndWindow); break;
            // ImGui takes a window's id from the ### onwards, so this finds the window that
            // window() opened, whatever its title.
            case GuiCall::FocusWindow: ImGui::SetWindowFocus(("###window" + std::to_string(c.id)).c_str()); break;
            case GuiCall::BeginArea: area(c, tag); break;
            case GuiCall::EndArea: close(GuiCall::EndArea); break;
            case GuiCall::BeginHorizontal:
            case GuiCall::BeginVertical: group(c); break;
            case GuiCall::EndHorizontal: close(GuiCall::EndHorizontal); break;
            case GuiCall::EndVertical: close(GuiCall::EndVertical); break;
            case GuiCall::Space: space(c); break;
            // Takes no room and does not count as an item.
            case GuiCall::FlexibleSpace: break;
            case GuiCall::TextField: textField(c, tag); break;
            case GuiCall::BeginScrollView: scrollView(c, tag); break;
            case GuiCall::EndScrollView: close(GuiCall::EndScrollView); break;
        }
    }

    // Whatever the pass left open (it logged that) is closed here, so ImGui stays balanced.
    void closeAll() {
        while (frames_.size() > 1) close(frames_.back().closes);
    }

private:
    // Flowed items sit side by side in a horizontal group, one under another elsewhere.
    void beforeItem() {
        // The first item of a horizontal group gets no SameLine, which would tie it to whatever
        // came before the group. The count rises after the test, so the second item is the first
        // to be joined.
        Frame& f = frames_.back();
        if (f.flow == Flow::Horizontal && f.items > 0) ImGui::SameLine();
        ++f.items;
    }

    // Window-pixel corners of a rectangle given relative to the innermost frame. With origin (100,
    // 50) and scale 1.5, the rectangle (10, 20, 200, 40) runs from (115, 80) to (415, 140).
    std::pair<ImVec2, ImVec2> rectOf(const Rect& r) const {
        ImVec2 o = frames_.back().origin;
        return std::pair{ImVec2(o.x + r.x * s_, o.y + r.y * s_),
                         ImVec2(o.x + (r.x + r.width) * s_, o.y + (r.y + r.height) * s_)};
    }

    // An end that does not match the innermost frame is ignored, because an unmatched ImGui end
    // call would break its window stack. ImGui wants End and EndChild even when the window is
    // clipped or hidden, so what Begin returned is not consulted.
    void close(GuiCall end) {
        if (frames_.size() < 2 || frames_.back().closes != end) return;
        Frame f = frames_.back();
        frames_.pop_back();
        if (f.imguiGroup) ImGui::EndGroup();
        if (f.imguiChild) ImGui::EndChild();
        if (f.imguiWindow) ImGui::End();
    }

    // In a layout the text becomes an ImGui item that takes up room. With a fixed rectangle it is
    // only painted into the window's draw list, so it neither moves the layout nor reacts to the
    // pointer.
    void labelOrBox(const GuiCommand& c, const std::string& tag) {
        Look look(fonts_, c, s_);
        ImGui::PushID(tag.c_str());
        if (c.inLayout) {
            beforeItem();
            if (c.call == GuiCall::Box) {
                ImVec2 size = layoutSize(c.layout, s_);
                ImGui::Button(c.text.c_str(), size);  // drawn like a button; a box answers nothing
            } else {
                ImGui::TextUnformatted(c.text.c_str());
            }
            ImGui::PopID();
            return;
        }
        ImGui::PopID();
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        auto [min, max] = rectOf(c.rect);
        if (c.call == GuiCall::Box)
            dl.AddRectFilled(
                min, max, ImGui::GetColorU32(mix(Color{0.1f, 0.1f, 0.12f, 0.75f}, c.backgroundColor, c.color)), 4 * s_);
        // Measured with the font that Look has pushed, the same one the text is drawn in.
        ImVec2 extent = ImGui::CalcTextSize(c.text.c_str());
        dl.AddText(textAt(c.alignment, min, max, extent), ImGui::GetColorU32(ImGuiCol_Text), c.text.c_str());
    }

    void button(const GuiCommand& c, const std::string& tag) {
        Look look(fonts_, c, s_);
        ImGui::PushID(tag.c_str());
        bool pressed;
        if (c.inLayout) {
            beforeItem();
            pressed = ImGui::Button(c.text.c_str(), layoutSize(c.layout, s_));
        } else {
            auto [min, max] = rectOf(c.rect);
            ImGui::SetCursorScreenPos(min);
            pressed = ImGui::Button(c.text.c_str(), ImVec2(max.x - min.x, max.y - min.y));
        }
        ImGui::PopID();
        // The click is reported by the button's text; the id pushed above serves ImGui alone, to
        // keep buttons of equal text apart.
        if (pressed) recorder_.queueClick(c.text);
    }

    // Fills the rectangle with the texture asset's colour, or with white when there is no such
    // asset, tinted by the command.
    void texture(const GuiCommand& c) {
        auto [min, max] = rectOf(c.rect);
        const Texture* t = engine_.module<RenderAssets>().texture(c.text);
        Color col = t ? t->color : Color{1, 1, 1, 1};
        ImGui::GetWindowDrawList()->AddRectFilled(min, max, ImGui::GetColorU32(mix(col, c.color)));
    }

    void window(const GuiCommand& c) {
        auto [min, max] = rectOf(c.rect);
        Look look(fonts_, c, s_);
        // Place and size are set on each replay, so the pass decides them and not ImGui's memory
        // of the window.
        ImGui::SetNextWindowPos(min, ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y), ImGuiCond_Always);
        std::string title = c.text + "###window" + std::to_string(c.id);
        ImGui::Begin(title.c_str(), nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        // Fixed rectangles inside are measured from the window's top left corner, title bar
        // included.
        Frame f{Flow::Vertical, ImGui::GetWindowPos()};
        f.closes = GuiCall::EndWindow;
        f.imguiWindow = true;
        frames_.push_back(f);
    }

    void area(const GuiCommand& c, const std::string& tag) {
        auto [min, max] = rectOf(c.rect);
        ImGui::SetCursorScreenPos(min);
        // ImGui reads a child size of 0 as the room that is left, so an empty area is held at one
        // pixel.
        ImGui::BeginChild(("##area" + tag).c_str(),
                          ImVec2(std::max(1.0f, max.x - min.x), std::max(1.0f, max.y - min.y)), false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
        Frame f{Flow::Vertical, min};
        f.closes = GuiCall::EndArea;
        f.imguiChild = true;
        frames_.push_back(f);
    }

    void group(const GuiCommand& c) {
        // The group counts as one item of its parent, so this must run before the new frame is
        // pushed. The new frame takes over the parent's origin, because a group does not move
        // fixed rectangles.
        beforeItem();
        ImGui::BeginGroup();
        Frame f{c.call == GuiCall::BeginHorizontal ? Flow::Horizontal : Flow::Vertical, frames_.back().origin};
        f.closes = c.call == GuiCall::BeginHorizontal ? GuiCall::EndHorizontal : GuiCall::EndVertical;
        f.imguiGroup = true;
        frames_.push_back(f);
    }

    void space(const GuiCommand& c) {
        beforeItem();
        float px = c.pixels * s_;
        // The gap runs along the flow and is one pixel across it: 20 reference pixels at scale 1.5
        // make 30.
        ImGui::Dummy(frames_.back().flow == Flow::Horizontal ? ImVec2(px, 1) : ImVec2(1, px));
    }

    void textField(const GuiCommand& c, const std::string& tag) {
        // Fields are numbered from 1 in the order of the pass, and an edit is reported under that
        // number.
        ++textField_;
        Look look(fonts_, c, s_);
        beforeItem();
        // While a field is being edited ImGui keeps its own copy of the text, so the game's
        // text only seeds it.
        std::string text = c.text;
        ImVec2 size = layoutSize(c.layout, s_);
        if (size.x > 0) ImGui::SetNextItemWidth(size.x);
        ImGui::PushID(tag.c_str());
        // True in the frames where the text changed, so an untouched field queues nothing.
        if (ImGui::InputText("##text", &text)) recorder_.queueText(textField_, text);
        ImGui::PopID();
    }

    void scrollView(const GuiCommand& c, const std::string& tag) {
        beforeItem();
        ImVec2 size = layoutSize(c.layout, s_);
        ImGui::BeginChild(("##scroll" + tag).c_str(), size, true);
        // Read after the child has begun, when the cursor already includes the scroll offset, so
        // fixed rectangles scroll with the content.
        Frame f{Flow::Vertical, ImGui::GetCursorScreenPos()};
        f.closes = GuiCall::EndScrollView;
        f.imguiChild = true;
        frames_.push_back(f);
    }

    Engine& engine_;
    GuiRecorder& recorder_;
    const Fonts& fonts_;
    const float s_;
    std::vector<Frame> frames_;
    int textField_ = 0;
};

}  // namespace

void GuiPainter::paint(const Canvas& canvas) {
    const GuiPass& pass = recorder_.lastPass();
    ImGuiIO& io = ImGui::GetIO();

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // The flags keep this window behind the pass's own windows when it is clicked and stop it from
    // taking the focus.
    ImGui::Begin(kRootWindow, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
    // Begin has read the padding by now; popping it here leaves the windows opened during the
    // replay with their normal padding.
    ImGui::PopStyleVar();

    Replay replay(engine_, recorder_, fonts_, canvas);
    for (size_t i = 0; i < pass.commands.size(); ++i) replay.command(pass.commands[i], i);
    replay.closeAll();
    ImGui::End();
}

}  // namespace pb::front
