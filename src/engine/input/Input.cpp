/*
 * Queues input events as they are fed and applies them in one step, sample, which the engine's
 * input hook runs. The feeding calls only append to the queue, so what the queries return changes
 * in that step alone. sample first clears whatever lasts a single frame, then replays the events
 * in the order they came.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace pb {

Input::Input(Engine& engine) {
    engine.hooks().input.push_back([this] { sample(); });
}

bool Input::held(std::string_view name) const {
    auto k = keyFromName(name);
    return k && held(*k);
}

bool Input::pressed(std::string_view name) const {
    auto k = keyFromName(name);
    return k && pressed(*k);
}

bool Input::released(std::string_view name) const {
    auto k = keyFromName(name);
    return k && released(*k);
}

const Touch* Input::touch(int id) const {
    for (const Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

void Input::key(Key k, bool down) {
    // Count is no key, and sample uses the code directly as an index into the key bitsets.
    if (k == Key::Count) return;
    queue_.push_back({Event::Type::Key, static_cast<int>(k), down});
}

void Input::pointerMove(Vec2 position) { queue_.push_back({Event::Type::PointerMove, 0, false, position}); }

void Input::pointerButton(int button, bool down) {
    // Buttons outside 0 to 2 are dropped here because sample indexes the button arrays without a
    // check.
    if (valid(button)) queue_.push_back({Event::Type::PointerButton, button, down});
}

void Input::touch(int id, Vec2 position, TouchPhase phase) {
    // sample itself marks touches without news as Stationary, so a fed one would add nothing.
    if (phase != TouchPhase::Stationary) queue_.push_back({Event::Type::Touch, id, false, position, phase});
}

void Input::scroll(Vec2 delta) { queue_.push_back({Event::Type::Scroll, 0, false, delta}); }

void Input::sample() {
    pressed_.reset();
    released_.reset();
    std::fill(std::begin(pointerPressed_), std::end(pointerPressed_), false);
    std::fill(std::begin(pointerReleased_), std::end(pointerReleased_), false);
    pointerDelta_ = Vec2(0);
    scroll_ = Vec2(0);
    // Ended touches have had their one frame of being listed. The rest turn Stationary before any
    // event is applied, so that a Began seen in applyTouch can only come from this frame.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_) t.phase = TouchPhase::Stationary;

    // Swapped out first, so that anything fed while applying waits for the next frame.
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& e : events) {
        switch (e.type) {
            case Event::Type::Key: {
                size_t i = static_cast<size_t>(e.code);
                // Edges are judged against the state at this point of the replay, so a repeated
                // down on a held key is no new press. An up and then a down on a held key sets
                // both flags and leaves it held.
                if (e.down && !held_[i]) pressed_[i] = true;
                if (!e.down && held_[i]) released_[i] = true;
                held_[i] = e.down;
                break;
            }
            case Event::Type::PointerMove:
                // Moves add up to the net distance: from x 10 to 15 and then 12 gives 5 - 3 = 2.
                pointerDelta_ += e.position - pointer_;
                pointer_ = e.position;
                break;
            case Event::Type::PointerButton:
                if (e.down && !pointerHeld_[e.code]) pointerPressed_[e.code] = true;
                if (!e.down && pointerHeld_[e.code]) pointerReleased_[e.code] = true;
                pointerHeld_[e.code] = e.down;
                break;
            case Event::Type::Touch: applyTouch(e); break;
            case Event::Type::Scroll: scroll_ += e.position; break;
        }
    }
}

// A touch that begins and ends between two samples is listed once, as Ended, and is never seen as
// Began.
void Input::applyTouch(const Event& e) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.code; });
    if (e.phase == TouchPhase::Began) {
        if (it != touches_.end()) touches_.erase(it);  // a lost end: the id starts over
        // Added at the back, which keeps the list in the order the touches began, even for an id
        // that starts over.
        touches_.push_back({e.code, e.position, TouchPhase::Began});
        return;
    }
    if (it == touches_.end()) return;  // moved or ended without beginning
    it->position = e.position;
    // A touch that began this frame stays Began for it; an end always shows.
    if (e.phase == TouchPhase::Ended) it->phase = TouchPhase::Ended;
    else if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
}

}  // namespace pb
