/*
 * Records the GUI calls of a pass as a list of commands and hands queued clicks and typed text
 * back as the results of those calls. Engine hooks run beginPass and endPass around the pass, and
 * in between this object is the current Gui. Drawing calls go through record, which stamps each
 * command with the tints, depth and nesting in force. Begin calls push onto a stack that matching
 * end calls pop, and a mismatch becomes an error of the pass. At the end the finished pass is
 * swapped into the slot that lastPass returns.
 */
#include "engine/gui/GuiRecorder.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace pb {

// The hooks capture a bare `this`, so the recorder has to be alive whenever the engine runs them.
GuiRecorder::GuiRecorder(Engine& engine) : engine_(engine) {
    engine.hooks().guiBegin.push_back([this] { beginPass(); });
    engine.hooks().guiEnd.push_back([this] { endPass(); });
}

// Steps down only if it is still the current Gui, so another backend that has taken over stays in
// place.
GuiRecorder::~GuiRecorder() {
    if (Gui::current() == this) setCurrent(nullptr);
}

// The caption waits here until the next beginPass, so a click queued in the middle of a pass does
// not reach that pass.
void GuiRecorder::queueClick(std::string caption) { queuedClicks_.push_back(std::move(caption)); }

// If two texts are queued for the same field, the first one is used and the second is dropped with
// a log line in endPass.
void GuiRecorder::queueText(int n, std::string text) { queuedTexts_.emplace_back(n, std::move(text)); }

void GuiRecorder::beginPass() {
    pass_.commands.clear();
    pass_.errors.clear();
    pass_.frame = engine_.time().frameCount;
    open_.clear();
    // The swap takes over the queue, and the clear then discards anything still left from the
    // previous pass.
    clicks_.swap(queuedClicks_);
    queuedClicks_.clear();
    texts_.swap(queuedTexts_);
    queuedTexts_.clear();
    textFields_ = 0;
    // Tints, skin, font, depth and the changed flag last for one pass, so what one pass sets does
    // not leak into the next.
    color_ = contentColor_ = backgroundColor_ = Color{};
    skin_ = nullptr;
    font_.clear();
    depth_ = 0;
    changed_ = false;
    inPass_ = true;
    setCurrent(this);
}

void GuiRecorder::endPass() {
    // Leftovers are reported innermost first: an open vertical group inside an open area gives
    // "beginVertical is not closed", then "beginArea is not closed". No end commands are added for
    // them.
    while (!open_.empty()) {
        pass_.errors.push_back(std::string(guiCallName(open_.back())) + " is not closed");
        open_.pop_back();
    }
    // Whatever was aimed at this pass and found nothing is dropped, so it cannot hit a later one.
    for (const std::string& caption : clicks_)
        logf("gui: no button \"{}\" in this pass; the click is dropped", caption);
    for (const auto& [n, text] : texts_) logf("gui: no text field {} in this pass; \"{}\" is dropped", n, text);
    clicks_.clear();
    texts_.clear();
    // An error-free pass empties lastErrors_ as well, so the same errors are logged again if they
    // come back later.
    if (pass_.errors != lastErrors_) {
        for (const std::string& e : pass_.errors) logf("gui: {}", e);
        lastErrors_ = pass_.errors;
    }
    // The older pass moves into pass_ and is cleared by the next beginPass. A reference obtained
    // from lastPass therefore shows new contents after each pass.
    std::swap(last_, pass_);
    inPass_ = false;
    if (Gui::current() == this) setCurrent(nullptr);
}

// A font set during the pass wins over the skin's; without either the result is empty.
std::string GuiRecorder::font() const {
    if (!font_.empty()) return font_;
    return skin_ ? skin_->font : std::string();
}

// Differs from GuiSkin::style in the fallback font: it comes from font(), so setFont overrides the
// skin's font here. A font named by the style itself still wins over both. Without a skin, or when
// the skin lacks the name, the result is a plain style of that name.
GuiStyle GuiRecorder::style(std::string_view name) const {
    GuiStyle s;
    const GuiSkin* skin = skin_.get();
    if (const GuiStyle* found = skin ? skin->find(name) : nullptr) s = *found;
    else s.name = std::string(name);
    if (s.font.empty()) s.font = font();
    return s;
}

// The reference points into pass_.commands, and recording another command may reallocate that
// vector, so callers must finish with it first. A null `defaultStyle` means the call has no look,
// and the style fields stay at their defaults.
GuiCommand& GuiRecorder::record(GuiCall call, const char* defaultStyle, const GuiStyle* style, std::string_view text) {
    GuiCommand& c = pass_.commands.emplace_back();
    c.call = call;
    c.text = text;
    c.color = color_;
    c.contentColor = contentColor_;
    c.backgroundColor = backgroundColor_;
    c.depth = depth_;
    // Begin calls are recorded before they are pushed and end calls after the pop, so both carry
    // the outer level: for a top-level area the begin has 0, its contents 1 and its end 0.
    c.nesting = static_cast<int>(open_.size());
    if (defaultStyle) {
        const GuiSkin* skin = skin_.get();
        // A given style replaces the skin's one whole; the two are not merged. If it has no name,
        // the default name is recorded.
        const GuiStyle* s = style ? style : (skin ? skin->find(defaultStyle) : nullptr);
        c.styleName = s && !s->name.empty() ? s->name : defaultStyle;
        c.font = s && !s->font.empty() ? s->font : font();
        if (s) {
            c.fontSize = s->fontSize;
            c.fontStyle = s->fontStyle;
            c.alignment = s->alignment;
            c.textColor = s->textColor;
            c.background = s->background;
        }
    }
    return c;
}

// Uses up one queued click per match: with "OK" queued twice, the first two "OK" buttons of the
// pass report pressed, and a third does not.
bool GuiRecorder::takeClick(std::string_view caption) {
    auto it = std::find(clicks_.begin(), clicks_.end(), caption);
    if (it == clicks_.end()) return false;
    clicks_.erase(it);
    changed_ = true;
    return true;
}

void GuiRecorder::open(GuiCall begin) { open_.push_back(begin); }

// A mismatched end records no command and leaves the stack alone. With a horizontal group open
// inside an area, endArea reports "endArea without beginArea (innermost open: beginHorizontal)"
// and both stay open.
void GuiRecorder::close(GuiCall end, GuiCall begin) {
    if (open_.empty() || open_.back() != begin) {
        std::string what = std::string(guiCallName(end)) + " without " + guiCallName(begin);
        if (!open_.empty()) what += std::string(" (innermost open: ") + guiCallName(open_.back()) + ")";
        pass_.errors.push_back(std::move(what));
        return;
    }
    open_.pop_back();
    record(end, nullptr, nullptr, {}).inLayout = true;
}

// ---- at a rectangle ----

void GuiRecorder::label(const Rect& r, std::string_view text, const GuiStyle* style) {
    record(GuiCall::Label, "label", style, text).rect = r;
}

void GuiRecorder::box(const Rect& r, std::string_view text, const GuiStyle* style) {
    record(GuiCall::Box, "box", style, text).rect = r;
}

bool GuiRecorder::button(const Rect& r, std::string_view text, const GuiStyle* style) {
    GuiCommand& c = record(GuiCall::Button, "button", style, text);
    c.rect = r;
    c.pressed = takeClick(text);
    return c.pressed;
}

void GuiRecorder::drawTexture(const Rect& r, std::string_view texture) {
    record(GuiCall::Texture, nullptr, nullptr, texture).rect = r;
}

Rect GuiRecorder::window(int id, const Rect& r, const std::function<void(int)>& content, std::string_view title,
                         const GuiStyle* style) {
    GuiCommand& c = record(GuiCall::Window, "window", style, title);
    c.rect = r;
    c.id = id;
    // The command must be complete by now, since the content records its own commands and may
    // invalidate `c`. If the content leaves a group open, the close below reports a mismatch and
    // the window stays open until endPass.
    open(GuiCall::Window);
    if (content) content(id);
    close(GuiCall::EndWindow, GuiCall::Window);
    return r;
}

void GuiRecorder::focusWindow(int id) { record(GuiCall::FocusWindow, nullptr, nullptr, {}).id = id; }

// ---- in a layout ----

void GuiRecorder::beginArea(const Rect& r, const GuiStyle* style) {
    // An area has no look of its own unless given a style.
    GuiCommand& c = record(GuiCall::BeginArea, style ? "area" : nullptr, style, {});
    c.rect = r;
    open(GuiCall::BeginArea);
}

void GuiRecorder::endArea() { close(GuiCall::EndArea, GuiCall::BeginArea); }

void GuiRecorder::beginHorizontal(const GuiStyle* style, const GuiLayout& layout) {
    GuiCommand& c = record(GuiCall::BeginHorizontal, style ? "group" : nullptr, style, {});
    c.inLayout = true;
    c.layout = layout;
    open(GuiCall::BeginHorizontal);
}

void GuiRecorder::endHorizontal() { close(GuiCall::EndHorizontal, GuiCall::BeginHorizontal); }

void GuiRecorder::beginVertical(const GuiStyle* style, const GuiLayout& layout) {
    GuiCommand& c = record(GuiCall::BeginVertical, style ? "group" : nullptr, style, {});
    c.inLayout = true;
    c.layout = layout;
    open(GuiCall::BeginVertical);
}

void GuiRecorder::endVertical() { close(GuiCall::EndVertical, GuiCall::BeginVertical); }

void GuiRecorder::space(float pixels) {
    GuiCommand& c = record(GuiCall::Space, nullptr, nullptr, {});
    c.inLayout = true;
    c.pixels = pixels;
}

void GuiRecorder::flexibleSpace() { record(GuiCall::FlexibleSpace, nullptr, nullptr, {}).inLayout = true; }

void GuiRecorder::layoutLabel(std::string_view text, const GuiLayout& layout, const GuiStyle* style) {
    GuiCommand& c = record(GuiCall::Label, "label", style, text);
    c.inLayout = true;
    c.layout = layout;
}

void GuiRecorder::layoutBox(std::string_view text, const GuiLayout& layout, const GuiStyle* style) {
    GuiCommand& c = record(GuiCall::Box, "box", style, text);
    c.inLayout = true;
    c.layout = layout;
}

bool GuiRecorder::layoutButton(std::string_view text, const GuiLayout& layout, const GuiStyle* style) {
    GuiCommand& c = record(GuiCall::Button, "button", style, text);
    c.inLayout = true;
    c.layout = layout;
    c.pressed = takeClick(text);
    return c.pressed;
}

std::string GuiRecorder::textField(std::string_view text, const GuiLayout& layout, const GuiStyle* style) {
    // Counted before the search, so the first field is number 1, as in queueText. The number
    // follows call order, so a field added earlier in the pass shifts the later ones.
    ++textFields_;
    std::string result(text);
    bool typed = false;
    for (auto it = texts_.begin(); it != texts_.end(); ++it)
        if (it->first == textFields_) {
            result = std::move(it->second);
            texts_.erase(it);
            typed = changed_ = true;
            break;
        }
    // Recorded after the replacement, so the command shows the typed text. `pressed` is set even
    // when that text equals the old one.
    GuiCommand& c = record(GuiCall::TextField, "textfield", style, result);
    c.inLayout = true;
    c.layout = layout;
    c.pressed = typed;
    return result;
}

// The position comes back unchanged, as this backend has no scrolling input of its own.
Vec2 GuiRecorder::beginScrollView(Vec2 scroll, const GuiLayout& layout) {
    GuiCommand& c = record(GuiCall::BeginScrollView, "scrollview", nullptr, {});
    c.inLayout = true;
    c.layout = layout;
    c.scroll = scroll;
    open(GuiCall::BeginScrollView);
    return scroll;
}

void GuiRecorder::endScrollView() { close(GuiCall::EndScrollView, GuiCall::BeginScrollView); }

}  // namespace pb
