#pragma once
// Where input events come from: a window backend and the scenario runner write here. Events are
// queued and take effect at the next frame's input step, so that "pressed this frame" holds for
// exactly one frame whenever they arrive. Main thread only.
#include "engine/core/Math.h"
#include "engine/input/Keys.h"

namespace pb {

enum class TouchPhase { Began, Moved, Stationary, Ended };

class InputFeed {
public:
    virtual ~InputFeed() = default;
    virtual void key(Key k, bool down) = 0;
    virtual void pointerMove(Vec2 position) = 0;            // reference-screen pixels
    virtual void pointerButton(int button, bool down) = 0;  // 0 left, 1 right, 2 middle
    // Began, Moved or Ended; a touch that is not reported in a frame is Stationary.
    virtual void touch(int id, Vec2 position, TouchPhase phase) = 0;
    virtual void scroll(Vec2 delta) = 0;
};

}  // namespace pb
