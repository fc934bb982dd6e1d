#pragma once
// Turns SDL events into the runtime's input: keys, the mouse (in reference-screen pixels),
// touches and game controllers.
//   keyboard    every key of the runtime's set; the stick and the jump button read W/S/Up/Down,
//               A/D/Left/Right and Space themselves; Escape is the pause key
//   mouse       pointer position, buttons and the wheel
//   touch       each finger is a runtime touch; the first finger down also drives the pointer,
//               so the widgets answer it as they answer the mouse; the stick and the jump button
//               also follow fingers of their own
//   controller  left stick on the stick's axes (and drags it while deflected), the right stick
//               looks round (every camera boom's look stick), the south button is
//               Space (jump), start is Escape
//               (pause), the d-pad the arrow keys; controllers come and go while the game runs
#include "engine/input/Keys.h"
#include "front/Canvas.h"

#include <map>
#include <optional>

union SDL_Event;
struct _SDL_GameController;

namespace pb {
class Engine;
class InputFeed;
}

namespace pb::front {

std::optional<Key> keyFromScancode(int scancode);

class InputMapper {
public:
    static constexpr float kStickDeadZone = 0.2f;

    explicit InputMapper(Engine& engine);
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // Window points to reference pixels.
    void setCanvas(const Canvas& c) { canvas_ = c; }
    // The window's size in points, for touch positions (SDL gives them as 0..1).
    void setWindowSize(float width, float height) {
        windowWidth_ = width;
        windowHeight_ = height;
    }
    // While the GUI has the pointer over one of its controls, presses go to it and not the game.
    void setGuiHasPointer(bool on) { guiHasPointer_ = on; }

    // True when the event was input (and taken).
    bool handle(const SDL_Event& e);
    int controllerCount() const { return static_cast<int>(controllers_.size()); }

private:
    Vec2 touchPosition(float x, float y) const;
    void stickAxis(int axis, int16_t value);
    void pointerButton(int button, bool down);
    void fingerEvent(const SDL_Event& e);  // a finger down, moved or up
    void controllerAdded(int device);      // SDL's device index
    void controllerRemoved(int instance);  // the joystick instance id

    Engine& engine_;
    InputFeed& feed_;
    Canvas canvas_;
    float windowWidth_ = 1280, windowHeight_ = 720;
    bool guiHasPointer_ = false;
    bool pressedInGame_[3] = {};      // a press the game got is released to it as well
    std::optional<int64_t> primary_;  // the finger that drives the pointer
    std::map<int64_t, int> fingers_;  // SDL finger id -> runtime touch id
    int nextTouch_ = 1;
    std::map<int, _SDL_GameController*> controllers_;  // by joystick instance id
    float pad_[2] = {0, 0};                            // the pad's stick: vertical, horizontal
    float look_[2] = {0, 0};                           // the right stick: x, y as SDL gives them
    bool padDragging_ = false;
};

}  // namespace pb::front
