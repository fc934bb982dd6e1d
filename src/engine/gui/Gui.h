#pragma once
// The immediate-mode GUI that components draw with in onGUI(). Rectangle calls place things at
// a rectangle of the 1280 x 720 reference screen; layout calls flow inside areas, windows and
// horizontal or vertical groups. Every begin has its end; a backend reports a mismatch rather
// than failing. A null style means the current skin's style of the call's own kind ("label",
// "button", "box", "window", "textfield", "scrollview").
#include "engine/gui/GuiStyle.h"
#include "engine/gui/Rect.h"

#include <functional>
#include <string>
#include <string_view>

namespace pb {

class Engine;
class GuiSkin;

class Gui {
public:
    virtual ~Gui() = default;

    // The backend running the GUI pass in progress; null outside a pass.
    static Gui* current();
    // The engine's backend, made on first use (headless: the recorder). Components that draw
    // touch it in awake(), so that it is in place from their first pass.
    static Gui& of(Engine& engine);

    virtual float screenWidth() const = 0;
    virtual float screenHeight() const = 0;

    // ---- state for the calls that follow, reset at the start of each pass ----
    virtual void setColor(Color c) = 0;  // tints everything
    virtual Color color() const = 0;
    virtual void setContentColor(Color c) = 0;  // text
    virtual Color contentColor() const = 0;
    virtual void setBackgroundColor(Color c) = 0;  // boxes and buttons
    virtual Color backgroundColor() const = 0;
    virtual void setSkin(const GuiSkin* skin) = 0;  // null: the built-in skin
    virtual const GuiSkin* skin() const = 0;
    virtual void setFont(std::string_view font) = 0;  // over the skin's font, for this pass
    virtual std::string font() const = 0;
    virtual GuiStyle style(std::string_view name) const = 0;  // from the skin, with the font in force
    virtual void setDepth(int depth) = 0;                     // lower draws on top, across components
    virtual int depth() const = 0;
    // Whether a control changed this pass (a text field's text, a button's press) since reset.
    virtual bool changed() const = 0;
    virtual void setChanged(bool c) = 0;

    // ---- at a rectangle ----
    virtual void label(const Rect& r, std::string_view text, const GuiStyle* style = nullptr) = 0;
    virtual void box(const Rect& r, std::string_view text = {}, const GuiStyle* style = nullptr) = 0;
    virtual bool button(const Rect& r, std::string_view text, const GuiStyle* style = nullptr) = 0;
    virtual void drawTexture(const Rect& r, std::string_view texture) = 0;
    // A window: its content is drawn by `content(id)` with layout calls inside the window.
    virtual Rect window(int id, const Rect& r, const std::function<void(int)>& content, std::string_view title,
                        const GuiStyle* style = nullptr) = 0;
    virtual void focusWindow(int id) = 0;

    // ---- in a layout ----
    virtual void beginArea(const Rect& r, const GuiStyle* style = nullptr) = 0;
    virtual void endArea() = 0;
    virtual void beginHorizontal(const GuiStyle* style = nullptr, const GuiLayout& layout = {}) = 0;
    virtual void endHorizontal() = 0;
    virtual void beginVertical(const GuiStyle* style = nullptr, const GuiLayout& layout = {}) = 0;
    virtual void endVertical() = 0;
    virtual void space(float pixels) = 0;
    virtual void flexibleSpace() = 0;
    virtual void layoutLabel(std::string_view text, const GuiLayout& layout = {}, const GuiStyle* style = nullptr) = 0;
    virtual void layoutBox(std::string_view text, const GuiLayout& layout = {}, const GuiStyle* style = nullptr) = 0;
    virtual bool layoutButton(std::string_view text, const GuiLayout& layout = {}, const GuiStyle* style = nullptr) = 0;
    // Returns the text as edited this pass.
    virtual std::string textField(std::string_view text, const GuiLayout& layout = {},
                                  const GuiStyle* style = nullptr) = 0;
    // Returns the scroll position after this pass's scrolling.
    virtual Vec2 beginScrollView(Vec2 scroll, const GuiLayout& layout = {}) = 0;
    virtual void endScrollView() = 0;

protected:
    // Backends mark the pass they run.
    static void setCurrent(Gui* gui);
};

}  // namespace pb
