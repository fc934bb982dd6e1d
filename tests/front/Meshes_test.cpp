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
        {PrimitiveShape::Box, {1, 1, 1}, true},      {PrimitiveShape::Sphere, {1, 1, 1}, true},
        {PrimitiveShape::Capsule, {1, 2, 1}, true},  {PrimitiveShape::Cylinder, {1, 2, 1}, true},
        {PrimitiveShape::Cone, {1, 1, 1}, true},     {PrimitiveShape::Plane, {1, 0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        front::MeshData m = front::buildPrimitive(c.shape);
        ASSERT_FALSE(m.vertices.empty());
        ASSERT_EQ(m.vertices.size() % 3, 0u);
        Vec3 extent = m.boundsMax - m.boundsMin;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(extent[k], c.size[k], 0.02f);
        EXPECT_NEAR(glm::length(m.boundsMax + m.boundsMin), 0, 1e-4) << "centred on the origin";
        for (size_t i = 0; i < m.vertices.size(); i += 3) {
            const front::MeshVertex* t = &m.vertices[i];
            Vec3 centroid = (t[0].position + t[1].position + t[2].position) / 3.0f;
            EXPECT_NEAR(glm::length(t[0].normal), 1, 1e-4);
            EXPECT_EQ(t[0].normal, t[1].normal) << "flat: one normal per face";
            // The winding agrees with the normal (culling and lighting rely on both).
            Vec3 wound = glm::cross(t[1].position - t[0].position, t[2].position - t[0].position);
            EXPECT_GT(glm::dot(wound, t[0].normal), 0);
            if (c.solid) EXPECT_GT(glm::dot(centroid, t[0].normal), 0) << "triangle " << i / 3 << " faces inwards";
            else EXPECT_EQ(t[0].normal, Vec3(0, 1, 0));
        }
    }
}

}  // namespace
