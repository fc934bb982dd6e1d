#include "playtest/PlaytestReport.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace pb::playtest {

namespace {

constexpr float kPixelsPerMetre = 40;
constexpr float kMargin = 0.5f;    // metres around the plan
constexpr float kOverhead = 1.8f;  // boxes starting higher than this are left out

// Names go into the picture as text.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string position(const Vec3& p) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z); }

// The solid boxes nothing moves: walls, floors and furniture.
std::vector<Volume> staticBoxes(Engine& engine) {
    std::vector<Volume> out;
    for (GameObject* obj : engine.allObjects()) {
        if (!obj->activeInHierarchy()) continue;
        for (BoxCollider* box : obj->getComponents<BoxCollider>()) {
            if (!box->enabled() || box->isTrigger) continue;
            auto* rb = obj->getComponentInParent<Rigidbody>();
            if (rb && !rb->isKinematic) continue;
            const Volume v = volumeOf(*box);
            if (v.bottom() > kOverhead) continue;  // ceilings and lintels would hide the plan
            out.push_back(v);
        }
    }
    return out;
}

}  // namespace

std::string reportLine(std::string_view level, const BotStats& s) {
    std::string unreachable;
    for (const UnreachableObject& u : s.unreachable)
        unreachable +=
            fmt::format("{}{} ({}) at {}", unreachable.empty() ? "" : "; ", u.name, u.quest, position(u.position));
    if (unreachable.empty()) unreachable = "none";
    return fmt::format("| {} | {} | {} / {} | {:.1f} | {:.1f} | {} | {} | {} | {} | {} |", level,
                       s.ended ? "yes" : "no", s.questsDone, s.questsTotal, s.gameTime, s.distance, s.jumps, s.presses,
                       s.stuck, unreachable, s.ended ? "" : s.reason);
}

std::string pathPicture(Engine& engine, const NavMesh* nav, const BotStats& stats) {
    const std::vector<Volume> boxes = staticBoxes(engine);
    float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
    auto grow = [&](float x, float z) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    };
    for (const Volume& b : boxes) {
        grow(b.center.x - b.half.x, b.center.z - b.half.z);
        grow(b.center.x + b.half.x, b.center.z + b.half.z);
    }
    for (const Vec3& p : stats.path) grow(p.x, p.z);
    if (minX > maxX) minX = minZ = maxX = maxZ = 0;
    minX -= kMargin;
    minZ -= kMargin;
    maxX += kMargin;
    maxZ += kMargin;
    // Seen from above with north (+z) up: x to the right, z upwards.
    auto px = [&](float x) { return (x - minX) * kPixelsPerMetre; };
    auto pz = [&](float z) { return (maxZ - z) * kPixelsPerMetre; };
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.0f}\" height=\"{:.0f}\" viewBox=\"0 0 {:.0f} {:.0f}\">\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"#fbf7ee\"/>\n",
        px(maxX), pz(minZ), px(maxX), pz(minZ));
    // Tall things darker: a floor is pale, a wall is dark.
    std::vector<Volume> sorted = boxes;
    std::sort(sorted.begin(), sorted.end(), [](const Volume& a, const Volume& b) { return a.top() < b.top(); });
    for (const Volume& b : sorted) {
        const float shade = std::clamp(b.top() / 2.5f, 0.0f, 1.0f);
        const int grey = static_cast<int>(225 - 150 * shade);
        svg +=
            fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"rgb({},{},{})\"/>\n",
                        px(b.center.x - b.half.x), pz(b.center.z + b.half.z), 2 * b.half.x * kPixelsPerMetre,
                        2 * b.half.z * kPixelsPerMetre, grey, grey, grey);
    }
    if (nav) {
        for (const auto& loop : nav->polygonOutlines()) {
            std::string pts;
            for (const Vec3& p : loop) pts += fmt::format("{:.1f},{:.1f} ", px(p.x), pz(p.z));
            svg += fmt::format(
                "<polygon points=\"{}\" fill=\"#7fc97f\" fill-opacity=\"0.25\" stroke=\"#4a9a4a\" "
                "stroke-width=\"0.5\"/>\n",
                pts);
        }
    }
    if (!stats.path.empty()) {
        std::string pts;
        for (const Vec3& p : stats.path) pts += fmt::format("{:.1f},{:.1f} ", px(p.x), pz(p.z));
        svg += fmt::format("<polyline points=\"{}\" fill=\"none\" stroke=\"#2255cc\" stroke-width=\"2\"/>\n", pts);
        const Vec3 a = stats.path.front(), b = stats.path.back();
        svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"6\" fill=\"#22aa44\"/>\n", px(a.x), pz(a.z));
        svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"6\" fill=\"#2255cc\"/>\n", px(b.x), pz(b.z));
    }
    for (const UnreachableObject& u : stats.unreachable) {
        const float x = px(u.position.x), y = pz(u.position.z);
        svg += fmt::format(
            "<path d=\"M{0:.1f},{1:.1f} l12,12 m0,-12 l-12,12\" transform=\"translate(-6,-6)\" "
            "stroke=\"#d02020\" stroke-width=\"3\"/>\n"
            "<text x=\"{2:.1f}\" y=\"{3:.1f}\" font-size=\"11\" fill=\"#d02020\">{4}</text>\n",
            x, y, x + 9, y - 4, escaped(u.name));
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace pb::playtest
