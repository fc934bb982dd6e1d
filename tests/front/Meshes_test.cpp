/*
 * Builds each listed primitive at every detail level and checks the geometry itself: valid
 * indices, size, centring, winding, and fewer triangles as the detail number rises. No window or
 * engine is needed.
 */
#include "front/Meshes.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

TEST(Meshes, PrimitivesHaveTheirSizesAndFaceOutwards) {
    const struct {
        PrimitiveShape shape;
        Vec3 size;
        bool solid;  // closed and convex: every face looks away from the centre
    } cases[] = {
        {PrimitiveShape::Box, {1, 1, 1}, true},     {PrimitiveShape::Sphere, {1, 1, 1}, true},
        {PrimitiveShape::Capsule, {1, 2, 1}, true}, {PrimitiveShape::Cylinder, {1, 2, 1}, true},
        {PrimitiveShape::Cone, {1, 1, 1}, true},    {PrimitiveShape::Plane, {1, 0, 1}, false},
    };
    for (const auto& c : cases)
        for (int detail = 0; detail < front::kDetailLevels; ++detail) {
            SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(c.shape) << " detail " << detail);
            front::MeshData m = front::buildPrimitive(c.shape, detail);
            ASSERT_FALSE(m.vertices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            EXPECT_LT(m.vertices.size(), m.indices.size()) << "corners are shared between triangles";
            for (uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
            Vec3 extent = m.boundsMax - m.boundsMin;
            // The tolerance leaves room for round shapes, whose flat facets can fall a little
            // short of the true outline.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(extent[k], c.size[k], 0.02f);
            EXPECT_NEAR(glm::length(m.boundsMax + m.boundsMin), 0, 1e-4) << "centred on the origin";
            for (size_t t = 0; t < m.indices.size() / 3; ++t) {
                const Vec3& a = m.vertices[m.indices[t * 3]].position;
                const Vec3& b = m.vertices[m.indices[t * 3 + 1]].position;
                const Vec3& d = m.vertices[m.indices[t * 3 + 2]].position;
                // The cross product's length is twice the triangle's area, so zero means corners
                // that coincide or lie on one line.
                EXPECT_GT(glm::length(glm::cross(b - a, d - a)), 1e-6f) << "triangle " << t << " is degenerate";
                // Culling relies on the winding: counter-clockwise seen from outside.
                Vec3 n = m.faceNormal(t);
                Vec3 centroid = (a + b + d) / 3.0f;
                // In a convex shape centred on the origin, a face's centroid also points outwards,
                // so its normal must lean the same way. The plane passes through the origin, where
                // that product would be zero, so its normal is compared with +Y instead.
                if (c.solid) {
                    EXPECT_GT(glm::dot(centroid, n), 0) << "triangle " << t << " faces inwards";
                } else {
                    EXPECT_NEAR(glm::dot(n, Vec3(0, 1, 0)), 1, 1e-5);
                }
            }
            // A higher number means a coarser mesh, so each level is compared with the one before
            // it. Box and plane have nothing to thin out and are exempt.
            if (detail > 0 && c.shape != PrimitiveShape::Box && c.shape != PrimitiveShape::Plane) {
                EXPECT_LT(m.indices.size(), front::buildPrimitive(c.shape, detail - 1).indices.size()) << "coarser";
            }
        }
}

}  // namespace
