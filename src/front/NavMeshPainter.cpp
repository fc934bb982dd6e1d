/*
 * Projects world-space line segments onto the screen and adds them to ImGui's background draw
 * list. Outlines come from the ready NavMesh module, paths from each agent found; without a camera
 * or a ready mesh nothing is drawn.
 */
#include "front/NavMeshPainter.h"

#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"

#include <imgui.h>

#include <vector>

namespace pb::front {

namespace {

// A segment clipped to the near side of the camera and projected; false when it is all behind.
bool project(const glm::mat4& vp, Vec3 a, Vec3 b, float w, float h, ImVec2& pa, ImVec2& pb) {
    glm::vec4 ca = vp * glm::vec4(a, 1), cb = vp * glm::vec4(b, 1);
    constexpr float kNear = 1e-3f;
    if (ca.w < kNear && cb.w < kNear) return false;
    // Moves the end behind the camera along the segment until its w is kNear, as dividing by a w
    // of zero or less would misplace it. With w of -1 and 3 the factor is 2.999 / 4, which gives w
    // = 0.001.
    if (ca.w < kNear) ca = cb + (ca - cb) * ((cb.w - kNear) / (cb.w - ca.w));
    if (cb.w < kNear) cb = ca + (cb - ca) * ((ca.w - kNear) / (ca.w - cb.w));
    auto screen = [&](const glm::vec4& c) {
        return ImVec2((c.x / c.w * 0.5f + 0.5f) * w, (0.5f - c.y / c.w * 0.5f) * h);
    };
    pa = screen(ca);
    pb = screen(cb);
    return true;
}

}  // namespace

void NavMeshPainter::paint(const SceneView& view, float width, float height) const {
    if (!on_ || !view.hasCamera) return;
    NavMesh* nav = engine_.findModule<NavMesh>();
    if (!nav || !nav->ready()) return;
    const glm::mat4 vp = view.projection * view.view;
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    const Vec3 lift(0, 0.05f, 0);  // just above the ground it covers
    auto line = [&](const Vec3& a, const Vec3& b, ImU32 color, float thickness) {
        ImVec2 pa, pb;
        if (project(vp, a + lift, b + lift, width, height, pa, pb)) dl.AddLine(pa, pb, color, thickness);
    };
    // The modulo joins the last corner to the first; paths below stay open.
    for (const std::vector<Vec3>& loop : nav->polygonOutlines())
        for (size_t i = 0; i < loop.size(); ++i)
            line(loop[i], loop[(i + 1) % loop.size()], IM_COL32(60, 200, 255, 200), 1.5f);
    for (Component* c : engine_.findObjectsOfType(typeOf<NavMeshAgent>())) {
        std::vector<Vec3> path = static_cast<NavMeshAgent*>(c)->pathCorners();
        for (size_t i = 1; i < path.size(); ++i) line(path[i - 1], path[i], IM_COL32(255, 170, 40, 255), 3.0f);
    }
}

}  // namespace pb::front
