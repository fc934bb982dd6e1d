#pragma once
// Draws a primitive shape (a unit box, sphere, capsule, cylinder, cone or plane, scaled by the
// transform) with the renderer's material.
#include "engine/render/Renderer.h"

namespace pb {

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Cone, Plane };

class MeshRenderer : public Renderer {
    PB_COMPONENT(MeshRenderer)
public:
    PrimitiveShape shape = PrimitiveShape::Box;

    static void reflect(TypeBuilder<MeshRenderer>& t);
};

}  // namespace pb
