/*
 * Turns SDL events into the engine's input, with positions converted to the reference screen.
 * handle() sorts events by type; the caller must have set the window size and canvas first, as
 * positions depend on them. The mouse and the first finger share one pointer, whose presses all
 * pass through pointerButton(), where those over the GUI are held back. Controller buttons become
 * keys, while the sticks feed the joystick kit and the camera booms. Finger, button and stick
 * state is kept between events, so that each release finds its press.
 */
#include "front/InputMapper.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/CameraBoom.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JoystickKit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace pb::front {

// Scancodes name places on the keyboard, so the mapping does not follow the user's layout. The
// ranges count from their first key and need Key to list letters, digits 1 to 9 and F1 to F12 in
// SDL's order: C is two past A in both. SDL puts 0 after 9, hence its own test. Other keys give
// nothing and are dropped by handle().
std::optional<Key> keyFromScancode(int code) {
    auto k = [](Key base, int offset) { return static_cast<Key>(static_cast<int>(base) + offset); };
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return k(Key::A, code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return k(Key::Num1, code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0) return Key::Num0;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return k(Key::F1, code - SDL_SCANCODE_F1);
    switch (code) {
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Enter;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        default: return std::nullopt;
    }
}

namespace {

// The game sees these as ordinary key presses and cannot tell them from the keyboard's.
std::optional<Key> keyFromButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return Key::Space;
        case SDL_CONTROLLER_BUTTON_START: return Key::Escape;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
        default: return std::nullopt;
    }
}

// SDL counts left, middle, right; the engine's order here is left 0, right 1, middle 2. Other
// buttons give -1, which pointerButton() ignores.
int pointerButtonOf(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

InputMapper::InputMapper(Engine& engine) : engine_(engine), feed_(engine.module<Input>().feed()) {}

// Must run while SDL's controller subsystem is still up; FrontEnd destroys the mapper before
// quitting it.
InputMapper::~InputMapper() {
    for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
}

// SDL gives finger positions as fractions of the window: x 0.5 in a window 1920 wide is pixel 960,
// which the canvas then converts.
Vec2 InputMapper::touchPosition(float x, float y) const {
    return canvas_.toReference(Vec2(x * windowWidth_, y * windowHeight_));
}

// A press over the GUI is swallowed. A release is passed on exactly when its press was, even if
// the pointer has since moved over the GUI, so the game is never left with a button held down.
void InputMapper::pointerButton(int button, bool down) {
    if (button < 0) return;
    if (down) {
        if (guiHasPointer_) return;
        pressedInGame_[button] = true;
        feed_.pointerButton(button, true);
    } else if (pressedInGame_[button]) {
        pressedInGame_[button] = false;
        feed_.pointerButton(button, false);
    }
}

void InputMapper::stickAxis(int axis, int16_t value) {
    // The axis runs from -32768 to 32767, so the lowest value divides to just under -1 and is
    // clamped.
    float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < kStickDeadZone) v = 0;
    if (axis == SDL_CONTROLLER_AXIS_RIGHTX || axis == SDL_CONTROLLER_AXIS_RIGHTY) {
        // Each event carries one axis, so the other is remembered and both are handed over
        // together.
        look_[axis == SDL_CONTROLLER_AXIS_RIGHTX ? 0 : 1] = v;
        // Pushing the right stick up raises the camera; SDL's y points down.
        for (Component* c : engine_.findObjectsOfType(typeOf<CameraBoom>()))
            static_cast<CameraBoom*>(c)->lookStick = Vec2(look_[0], -look_[1]);
        return;
    }
    JoystickKit& kit = engine_.module<JoystickKit>();
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pad_[1] = v;
        kit.setHeldAxis(JoystickAxis::Horizontal, v);
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pad_[0] = -v;  // SDL's y points down, the stick's up
        kit.setHeldAxis(JoystickAxis::Vertical, -v);
    } else {
        // Other axes, such as the triggers, have no use here.
        return;
    }
    // A deflected pad stick drags the on-screen one, so its drag bindings fire as for a finger.
    bool deflected = pad_[0] != 0 || pad_[1] != 0;
    // Only the change between rest and deflection matters; moving a stick that is already
    // deflected must not begin a second drag.
    if (deflected == padDragging_) return;
    padDragging_ = deflected;
    if (Joystick* stick = kit.first()) deflected ? stick->beginDrag() : stick->endDrag();
}

// Gives each finger a touch number for as long as it stays down, from a counter that is not wound
// back. One finger at a time also drives the pointer.
void InputMapper::fingerEvent(const SDL_Event& e) {
    Vec2 p = touchPosition(e.tfinger.x, e.tfinger.y);
    int64_t finger = e.tfinger.fingerId;
    TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                       : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                : TouchPhase::Moved;
    auto it = fingers_.find(finger);
    if (phase == TouchPhase::Began) {
        if (it != fingers_.end()) return;  // a second down for a finger already down
        it = fingers_.emplace(finger, nextTouch_++).first;
    } else if (it == fingers_.end()) {
        return;  // a finger that went down before the window saw it
    }
    feed_.touch(it->second, p, phase);
    // The first finger down becomes the primary one. When it lifts, another finger still down does
    // not take over; the next one to land does.
    if (phase == TouchPhase::Began && !primary_) primary_ = finger;
    if (primary_ == finger) {
        // The pointer moves before the button changes, so the press lands under the finger.
        feed_.pointerMove(p);
        if (phase != TouchPhase::Moved) pointerButton(0, phase == TouchPhase::Began);
    }
    // Forgotten only now, because the touch number and the primary finger were needed above.
    if (phase == TouchPhase::Ended) {
        fingers_.erase(it);
        if (primary_ == finger) primary_.reset();
    }
}

void InputMapper::controllerAdded(int device) {
    SDL_GameController* pad = SDL_GameControllerOpen(device);
    if (!pad) return;
    // The added event carries a device index, while the later events name the controller by its
    // instance id, so the map is keyed by that.
    int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // SDL can announce a controller that is already open. Opening it again only raised its use
    // count, and the close takes that back.
    if (controllers_.count(id)) {
        SDL_GameControllerClose(pad);
        return;
    }
    controllers_[id] = pad;
    logf("controller connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
}

void InputMapper::controllerRemoved(int instance) {
    auto it = controllers_.find(instance);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    logf("controller disconnected");
    // A stick let go with its controller must not keep steering.
    if (controllers_.empty()) {
        stickAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        stickAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        stickAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
        stickAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    }
}

// True means the event is of a kind handled here, even if nothing reached the game, as with key
// repeats; false leaves it to others.
bool InputMapper::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            if (auto k = keyFromScancode(e.key.keysym.scancode)) feed_.key(*k, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // fingers are handled as fingers
            feed_.pointerMove(
                canvas_.toReference(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            // Moves the pointer first, so the press counts at the place of the click even when no
            // motion event came before it.
            feed_.pointerMove(
                canvas_.toReference(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
            pointerButton(pointerButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        case SDL_MOUSEWHEEL:
            feed_.scroll(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: fingerEvent(e); return true;
        case SDL_CONTROLLERDEVICEADDED: controllerAdded(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: controllerRemoved(e.cdevice.which); return true;
        case SDL_CONTROLLERAXISMOTION: stickAxis(e.caxis.axis, e.caxis.value); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto k = keyFromButton(e.cbutton.button)) feed_.key(*k, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        default: return false;
    }
}

}  // namespace pb::front
