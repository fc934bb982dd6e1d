#pragma once
// Draws the navigation mesh's polygon outlines and every agent's path ahead over the scene, when
// switched on (a debugging view: F3 in the window). Inside an ImGui frame, after the scene.
#include "front/SceneView.h"

namespace pb {
class Engine;
}

namespace pb::front {

class NavMeshPainter {
public:
    explicit NavMeshPainter(Engine& engine) : engine_(engine) {}
    void toggle() { on_ = !on_; }
    bool on() const { return on_; }
    // Projects through the view the scene was drawn with onto a screen of this size.
    void paint(const SceneView& view, float width, float height) const;

private:
    Engine& engine_;
    bool on_ = false;
};

}  // namespace pb::front
