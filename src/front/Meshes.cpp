#include "front/Meshes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace pb::front {

namespace {

constexpr float kPi = 3.14159265358979f;
// Around the round shapes, and pole to pole of a sphere, at each detail level: the finest is few
// enough to read as facets; the coarse one is for shapes a few dozen pixels across.
struct Tessellation {
    int segments, rings;
};
constexpr Tessellation kDetail[kDetailLevels] = {{12, 6}, {8, 4}};

uint16_t corner(MeshData& m, Vec3 p, Vec2 uv) {
    // The shapes have at most a few hundred corners: a linear search is fast enough, once.
    for (size_t i = 0; i < m.vertices.size(); ++i)
        if (m.vertices[i].position == p && m.vertices[i].uv == uv) return static_cast<uint16_t>(i);
    m.vertices.push_back({p, uv});
    return static_cast<uint16_t>(m.vertices.size() - 1);
}

void addTriangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
    if (glm::length(glm::cross(b - a, c - a)) < 1e-6f) return;  // a degenerate sliver at a pole
    for (auto [p, uv] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}}) m.indices.push_back(corner(m, p, uv));
}

void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud) {
    addTriangle(m, a, b, c, ua, ub, uc);
    addTriangle(m, a, c, d, ua, uc, ud);
}

void buildBox(MeshData& m) {
    // Each face: its normal axis and two in-plane axes (u, v) with u x v = normal.
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (const Face& f : faces) {
        Vec3 c = f.n * 0.5f;
        Vec3 a = c - f.u * 0.5f - f.v * 0.5f, b = c + f.u * 0.5f - f.v * 0.5f;
        Vec3 d = c + f.u * 0.5f + f.v * 0.5f, e = c - f.u * 0.5f + f.v * 0.5f;
        addQuad(m, a, b, d, e, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    }
}

// A solid of revolution about Y: `profile(t)` for t in 0..1 gives (radius, y) from the bottom
// pole to the top one.
void buildLathe(MeshData& m, int segments, int steps, const std::function<Vec2(float)>& profile) {
    for (int i = 0; i < steps; ++i) {
        Vec2 p0 = profile(static_cast<float>(i) / steps), p1 = profile(static_cast<float>(i + 1) / steps);
        // sin(pi) is not quite 0: poles must close exactly.
        for (Vec2* p : {&p0, &p1})
            if (std::abs(p->x) < 1e-5f) p->x = 0;
        for (int s = 0; s < segments; ++s) {
            float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
            auto at = [](Vec2 p, float a) { return Vec3(p.x * std::sin(a), p.y, p.x * std::cos(a)); };
            float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
            float v0 = static_cast<float>(i) / steps, v1 = static_cast<float>(i + 1) / steps;
            addQuad(m, at(p0, a0), at(p0, a1), at(p1, a1), at(p1, a0), {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
        }
    }
}

void buildSphere(MeshData& m, Tessellation d) {
    buildLathe(m, d.segments, d.rings, [](float t) {
        float phi = kPi * (1 - t);  // from the bottom pole
        return Vec2(0.5f * std::sin(phi), 0.5f * std::cos(phi));
    });
}

void buildCapsule(MeshData& m, Tessellation d) {
    // Half rings for each cap, one band for the side.
    const int cap = d.rings / 2;
    const int steps = 2 * cap + 1;
    buildLathe(m, d.segments, steps, [=](float t) {
        float k = t * steps;
        if (k <= cap) {
            float phi = kPi / 2 * (k / cap);  // 0 at the bottom pole
            return Vec2(0.5f * std::sin(phi), -0.5f - 0.5f * std::cos(phi));
        }
        if (k >= cap + 1) {
            float phi = kPi / 2 * ((k - cap - 1) / cap);
            return Vec2(0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi));
        }
        float band = k - cap;
        return Vec2(0.5f, -0.5f + band);
    });
}

void buildCylinder(MeshData& m, Tessellation d, float topRadius, float height) {
    float h = height / 2;
    buildLathe(m, d.segments, 3, [=](float t) {
        int k = static_cast<int>(std::lround(t * 3));
        switch (k) {
            case 0: return Vec2(0, -h);
            case 1: return Vec2(0.5f, -h);
            case 2: return Vec2(topRadius, h);
            default: return Vec2(0, h);
        }
    });
}

void buildPlane(MeshData& m) {
    addQuad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
}

}  // namespace

Vec3 MeshData::faceNormal(size_t triangle) const {
    const Vec3& a = vertices[indices[triangle * 3]].position;
    const Vec3& b = vertices[indices[triangle * 3 + 1]].position;
    const Vec3& c = vertices[indices[triangle * 3 + 2]].position;
    return glm::normalize(glm::cross(b - a, c - a));
}

MeshData buildPrimitive(PrimitiveShape shape, int detail) {
    MeshData m;
    const Tessellation d = kDetail[std::clamp(detail, 0, kDetailLevels - 1)];
    switch (shape) {
        case PrimitiveShape::Box: buildBox(m); break;
        case PrimitiveShape::Sphere: buildSphere(m, d); break;
        case PrimitiveShape::Capsule: buildCapsule(m, d); break;
        case PrimitiveShape::Cylinder: buildCylinder(m, d, 0.5f, 2); break;
        case PrimitiveShape::Cone: buildCylinder(m, d, 0, 1); break;
        case PrimitiveShape::Plane: buildPlane(m); break;
    }
    if (!m.vertices.empty()) {
        m.boundsMin = m.boundsMax = m.vertices.front().position;
        for (const MeshVertex& v : m.vertices) {
            m.boundsMin = glm::min(m.boundsMin, v.position);
            m.boundsMax = glm::max(m.boundsMax, v.position);
        }
    }
    return m;
}

}  // namespace pb::front
