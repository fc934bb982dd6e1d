#pragma once
// The primitive shapes as flat-shaded triangle lists: every triangle carries its own face normal,
// which gives the low-poly look. Sizes before the transform's scale: box 1 x 1 x 1, sphere 1
// across, capsule and cylinder 1 across and 2 tall, cone 1 across and 1 tall, plane 1 x 1 facing
// up; all centred on the origin.
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

namespace pb::front {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // three per triangle, counter-clockwise seen from outside
    Vec3 boundsMin{0}, boundsMax{0};
};

MeshData buildPrimitive(PrimitiveShape shape);

}  // namespace pb::front
