/*
 * Registers the primitive-shape renderer and the names its shapes go by in data; its reflection
 * takes in the base renderer's fields and adds the shape.
 */
#include "engine/render/MeshRenderer.h"

namespace pb {

PB_ENUM(PrimitiveShape, {{"Box", PrimitiveShape::Box},
                         {"Sphere", PrimitiveShape::Sphere},
                         {"Capsule", PrimitiveShape::Capsule},
                         {"Cylinder", PrimitiveShape::Cylinder},
                         {"Cone", PrimitiveShape::Cone},
                         {"Plane", PrimitiveShape::Plane}});
PB_REGISTER(MeshRenderer);

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) { t.base<Renderer>().field("shape", &MeshRenderer::shape); }

}  // namespace pb
