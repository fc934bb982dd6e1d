#pragma once
// The pointer's shape as the GUI asks for it. The GUI's window backend would set the system
// cursor on every frame, and on X11 each setting is a request sent and flushed to the display
// server; this sets it only when the shape the GUI wants (or whether it draws its own) changes.
// Needs the video subsystem for its whole life.
struct SDL_Cursor;

namespace pb::front {

class MouseCursor {
public:
    MouseCursor() = default;
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    // `shape` is the GUI's cursor (ImGuiMouseCursor: -1 for none); `guiDraws` when the GUI draws
    // the pointer itself. Takes effect at once when it differs from the last call.
    void show(int shape, bool guiDraws);

private:
    static constexpr int kShapes = 9;  // ImGuiMouseCursor_COUNT
    SDL_Cursor* cursors_[kShapes] = {};
    int shown_ = -2;  // nothing set yet
};

}  // namespace pb::front
