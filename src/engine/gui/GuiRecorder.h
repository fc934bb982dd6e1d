#pragma once
// The headless GUI backend: records each pass as a draw list. Scripts and tests click a button
// by caption and type into a text field by its place in the pass; both take effect in the next
// pass only.
#include "engine/core/Engine.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiDrawList.h"
#include "engine/gui/GuiSkin.h"

#include <string>
#include <vector>

namespace pb {

class GuiRecorder final : public EngineModule, public Gui {
public:
    explicit GuiRecorder(Engine& engine);
    ~GuiRecorder() override;

    // The next pass reports pressed the first button with this caption (once per queued click).
    void queueClick(std::string caption);
    // The next pass gives `text` to its n-th text field, counted from 1.
    void queueText(int n, std::string text);

    void beginPass();
    void endPass();
    const GuiPass& lastPass() const { return last_; }
    bool inPass() const { return inPass_; }

    // ---- Gui ----
    float screenWidth() const override { return kReferenceWidth; }
    float screenHeight() const override { return kReferenceHeight; }
    void setColor(Color c) override { color_ = c; }
    Color color() const override { return color_; }
    void setContentColor(Color c) override { contentColor_ = c; }
    Color contentColor() const override { return contentColor_; }
    void setBackgroundColor(Color c) override { backgroundColor_ = c; }
    Color backgroundColor() const override { return backgroundColor_; }
    void setSkin(const GuiSkin* skin) override { skin_ = const_cast<GuiSkin*>(skin); }  // held weakly only
    const GuiSkin* skin() const override { return skin_.get(); }
    void setFont(std::string_view font) override { font_ = std::string(font); }
    std::string font() const override;
    GuiStyle style(std::string_view name) const override;
    void setDepth(int depth) override { depth_ = depth; }
    int depth() const override { return depth_; }
    bool changed() const override { return changed_; }
    void setChanged(bool c) override { changed_ = c; }

    void label(const Rect& r, std::string_view text, const GuiStyle* style = nullptr) override;
    void box(const Rect& r, std::string_view text = {}, const GuiStyle* style = nullptr) override;
    bool button(const Rect& r, std::string_view text, const GuiStyle* style = nullptr) override;
    void drawTexture(const Rect& r, std::string_view texture) override;
    Rect window(int id, const Rect& r, const std::function<void(int)>& content, std::string_view title,
                const GuiStyle* style = nullptr) override;
    void focusWindow(int id) override;

    void beginArea(const Rect& r, const GuiStyle* style = nullptr) override;
    void endArea() override;
    void beginHorizontal(const GuiStyle* style = nullptr, const GuiLayout& layout = {}) override;
    void endHorizontal() override;
    void beginVertical(const GuiStyle* style = nullptr, const GuiLayout& layout = {}) override;
    void endVertical() override;
    void space(float pixels) override;
    void flexibleSpace() override;
    void layoutLabel(std::string_view text, const GuiLayout& layout = {}, const GuiStyle* style = nullptr) override;
    void layoutBox(std::string_view text, const GuiLayout& layout = {}, const GuiStyle* style = nullptr) override;
    bool layoutButton(std::string_view text, const GuiLayout& layout = {}, const GuiStyle* style = nullptr) override;
    std::string textField(std::string_view text, const GuiLayout& layout = {},
                          const GuiStyle* style = nullptr) override;
    Vec2 beginScrollView(Vec2 scroll, const GuiLayout& layout = {}) override;
    void endScrollView() override;

private:
    GuiCommand& record(GuiCall call, const char* defaultStyle, const GuiStyle* style, std::string_view text);
    bool takeClick(std::string_view caption);
    void open(GuiCall begin);
    void close(GuiCall end, GuiCall begin);

    Engine& engine_;
    GuiPass pass_, last_;
    std::vector<GuiCall> open_;  // the begin calls not yet ended, innermost last
    std::vector<std::string> queuedClicks_, clicks_;
    std::vector<std::pair<int, std::string>> queuedTexts_, texts_;
    int textFields_ = 0;
    bool inPass_ = false;
    std::vector<std::string> lastErrors_;  // logged only when they change, not every frame

    Color color_, contentColor_, backgroundColor_;
    Ref<GuiSkin> skin_;
    std::string font_;
    int depth_ = 0;
    bool changed_ = false;
};

}  // namespace pb
