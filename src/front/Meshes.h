#pragma once
// The primitive shapes as indexed triangle lists. Corners that share a position and a texture
// coordinate are one vertex, so a software rasteriser shades each once; the low-poly look needs no
// per-face normals, because the renderer takes each face's normal from its screen-space slopes.
// Sizes before the transform's scale: box 1 x 1 x 1, sphere 1 across, capsule and cylinder 1
// across and 2 tall, cone 1 across and 1 tall, plane 1 x 1 facing up; all centred on the origin.
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace pb::front {

struct MeshVertex {
    Vec3 position;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // each corner once
    std::vector<uint16_t> indices;     // three per triangle, counter-clockwise seen from outside
    Vec3 boundsMin{0}, boundsMax{0};
    Vec3 faceNormal(size_t triangle) const;  // unit, outwards
};

// Detail 0 is the finest; higher levels have fewer facets round the round shapes (a box and a
// plane are the same at every level).
constexpr int kDetailLevels = 2;
MeshData buildPrimitive(PrimitiveShape shape, int detail = 0);

}  // namespace pb::front
