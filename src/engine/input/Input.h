#pragma once
// The frame's input state: keys, pointer, touches and scroll, sampled at the frame's first step
// from what was fed since. Read it anywhere in the frame through engine.module<Input>().
#include "engine/core/Engine.h"
#include "engine/input/InputFeed.h"

#include <bitset>
#include <string_view>
#include <vector>

namespace pb {

struct Touch {
    int id = 0;
    Vec2 position{0};
    TouchPhase phase = TouchPhase::Began;
};

class Input final : public EngineModule, public InputFeed {
public:
    static constexpr int kPointerButtons = 3;

    explicit Input(Engine& engine);

    InputFeed& feed() { return *this; }

    // A key goes down and up within one frame: pressed and released are both true, held is not.
    bool held(Key k) const { return held_[index(k)]; }
    bool pressed(Key k) const { return pressed_[index(k)]; }
    bool released(Key k) const { return released_[index(k)]; }
    // By name; an unknown name is never held.
    bool held(std::string_view name) const;
    bool pressed(std::string_view name) const;
    bool released(std::string_view name) const;

    Vec2 pointer() const { return pointer_; }
    Vec2 pointerDelta() const { return pointerDelta_; }
    bool pointerHeld(int button = 0) const { return valid(button) && pointerHeld_[button]; }
    bool pointerPressed(int button = 0) const { return valid(button) && pointerPressed_[button]; }
    bool pointerReleased(int button = 0) const { return valid(button) && pointerReleased_[button]; }

    // Touches in the order they began; an ended touch is listed for its last frame.
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* touch(int id) const;
    Vec2 scroll() const { return scroll_; }

    // The input step: applies the queued events in order.
    void sample();

    // InputFeed
    void key(Key k, bool down) override;
    void pointerMove(Vec2 position) override;
    void pointerButton(int button, bool down) override;
    void touch(int id, Vec2 position, TouchPhase phase) override;
    void scroll(Vec2 delta) override;

private:
    struct Event {
        enum class Type { Key, PointerMove, PointerButton, Touch, Scroll } type;
        int code = 0;  // key, button or touch id
        bool down = false;
        Vec2 position{0};
        TouchPhase phase = TouchPhase::Began;
    };

    static size_t index(Key k) { return static_cast<size_t>(k); }
    static bool valid(int button) { return button >= 0 && button < kPointerButtons; }
    void applyTouch(const Event& e);

    std::vector<Event> queue_;
    std::bitset<kKeyCount> held_, pressed_, released_;
    Vec2 pointer_{0}, pointerDelta_{0}, scroll_{0};
    bool pointerHeld_[kPointerButtons] = {}, pointerPressed_[kPointerButtons] = {},
         pointerReleased_[kPointerButtons] = {};
    std::vector<Touch> touches_;
};

}  // namespace pb
