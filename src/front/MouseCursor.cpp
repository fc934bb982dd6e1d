/*
 * Maps the GUI's cursor shapes to SDL system cursors and touches SDL only on a change. Each call
 * to show folds its arguments into one number, -1 for hidden or a shape index, and compares it
 * with the last one. Cursors are created on first use and kept until the destructor frees them.
 */
#include "front/MouseCursor.h"

#include <SDL.h>
#include <imgui.h>

namespace pb::front {

namespace {

// The cursors_ array has nine slots, so an ImGui with another number of shapes must stop the
// build.
static_assert(ImGuiMouseCursor_COUNT == 9);

SDL_SystemCursor systemCursor(int shape) {
    switch (shape) {
        case ImGuiMouseCursor_TextInput: return SDL_SYSTEM_CURSOR_IBEAM;
        case ImGuiMouseCursor_ResizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
        case ImGuiMouseCursor_ResizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
        case ImGuiMouseCursor_ResizeEW: return SDL_SYSTEM_CURSOR_SIZEWE;
        case ImGuiMouseCursor_ResizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case ImGuiMouseCursor_ResizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case ImGuiMouseCursor_Hand: return SDL_SYSTEM_CURSOR_HAND;
        case ImGuiMouseCursor_NotAllowed: return SDL_SYSTEM_CURSOR_NO;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

}  // namespace

MouseCursor::~MouseCursor() {
    for (SDL_Cursor* c : cursors_)
        if (c) SDL_FreeCursor(c);
}

void MouseCursor::show(int shape, bool guiDraws) {
    // Hidden when the GUI draws its own pointer or wants none.
    const int wanted = guiDraws || shape < 0 ? -1 : (shape < kShapes ? shape : ImGuiMouseCursor_Arrow);
    if (wanted == shown_) return;
    shown_ = wanted;
    if (wanted < 0) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (!cursors_[wanted]) cursors_[wanted] = SDL_CreateSystemCursor(systemCursor(wanted));
    // A shape that can't be created falls back to the arrow, itself created when needed.
    if (!cursors_[wanted] && !cursors_[ImGuiMouseCursor_Arrow])
        cursors_[ImGuiMouseCursor_Arrow] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_Cursor* c = cursors_[wanted] ? cursors_[wanted] : cursors_[ImGuiMouseCursor_Arrow];
    if (c) SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace pb::front
